// The library's one context per process, made when the library is loaded:
// where the library lives and the locales it was loaded under. Boxes are
// shown in the primary language of the user default locale.
#pragma once

#include "platform/MessageBox.h"

#include <string>

namespace errdeck {

class CMessageContext {
public:
    CMessageContext();
    virtual ~CMessageContext();

    HMODULE Module() const { return m_module; }
    const std::string& Folder() const { return m_folder; }
    LCID SystemLocale() const { return m_systemLocale; }
    LCID UserLocale() const { return m_userLocale; }

private:
    HMODULE m_module = nullptr;
    std::string m_folder; // with its trailing separator
    LCID m_systemLocale = 0;
    LCID m_userLocale = 0;
};

// The context of this process, or null when it could not be made.
const CMessageContext* Context();

} // namespace errdeck
