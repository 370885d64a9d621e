// The stored start-up password as the profile hands it over: any text is
// either read as the one exact form or refused, without reading past its
// end; a read form never asks for more work than the limit.
#include "StoredPassword.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    StoredPasswordForm form;
    if (!ParseStoredPassword(text, form)) return 0;
    if (form.iterations < 1 || form.iterations > kPasswordMaxIterations) std::abort();
    return 0;
}
