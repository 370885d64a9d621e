// The registry of the program's compiled resources and the lookups the
// window layer and the programs use.
#include "platform/Resources.h"

#include "platform/Flavour.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kq {
namespace {

// Registration happens while the program's static objects are built, so the
// list is a function-local static (constructed on first use).
std::vector<const ResourceSet*>& Sets() {
    static std::vector<const ResourceSet*> sets;
    return sets;
}

// Calls find on the registered sets, those of the current build flavour
// first, then those for any flavour, then the rest, and returns its first
// non-null answer.
template <typename Find>
auto FirstMatch(Find find) -> decltype(find(static_cast<const ResourceSet*>(nullptr))) {
    ResourceFlavour current =
        IsJapaneseBuild() ? ResourceFlavour::Japanese : ResourceFlavour::English;
    // In a Japanese build, Japanese sets rank 0, Any sets 1 and English sets 2, so a text missing
    // from the Japanese sets can still come from the others.
    auto rank = [current](ResourceFlavour flavour) {
        return flavour == current ? 0 : flavour == ResourceFlavour::Any ? 1 : 2;
    };
    // One pass per rank keeps registration order among sets of equal rank: the one registered
    // first wins.
    for (int pass = 0; pass < 3; ++pass) {
        for (const ResourceSet* set : Sets()) {
            if (rank(set->flavour) != pass) continue;
            if (auto found = find(set)) return found;
        }
    }
    return nullptr;
}

// Ignores case byte by byte. The casts matter because toupper is undefined for negative values
// other than EOF, which bytes from 0x80 up could become.
bool SameText(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        if (std::toupper(static_cast<unsigned char>(*a)) !=
            std::toupper(static_cast<unsigned char>(*b)))
            return false;
    }
    // At least one text has ended here, so they are equal only if both have: "ab" against "abc"
    // compares '\0' with 'c'.
    return *a == *b;
}

// A lookup key from an LPCSTR: MAKEINTRESOURCE(n), "#n" or a name.
struct Key {
    // When this is set the key is a name and id is ignored; when null, id decides.
    const char* text = nullptr;
    UINT id = 0;
};

Key MakeKey(LPCSTR name) {
    Key key;
    // Must come before name[0] is read, because a number packed into the pointer is not an
    // address.
    if (IS_INTRESOURCE(name)) {
        key.id = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name));
    } else if (name[0] == '#' && name[1] != '\0') {
        char* end = nullptr;
        unsigned long value = std::strtoul(name + 1, &end, 10);
        // "#12" becomes id 12, while "#12x" and "#70000" stay names, since the whole rest must be
        // digits that fit in 16 bits.
        if (*end == '\0' && value <= 0xFFFF)
            key.id = static_cast<UINT>(value);
        else
            key.text = name;
    } else {
        key.text = name;
    }
    return key;
}

// Named and numbered entries never match each other, even if a named entry's id happens to equal
// the key's.
bool Matches(const ResourceName& name, const Key& key) {
    if (key.text) return name.text && SameText(name.text, key.text);
    return !name.text && name.id == key.id;
}

// The table and its count arrive as member pointers, so one search serves menus, accelerators,
// dialogs and toolbars alike.
template <typename T, typename Table, typename Count>
const T* FindIn(Table table, Count count, const Key& key) {
    return FirstMatch([&](const ResourceSet* set) -> const T* {
        const T* items = set->*table;
        for (size_t i = 0; i < set->*count; ++i) {
            if (Matches(items[i].name, key)) return &items[i];
        }
        return nullptr;
    });
}

} // namespace

void RegisterResources(const ResourceSet& set) {
    // Only the address is kept, so the set must stay alive and in place until it is unregistered.
    Sets().push_back(&set);
}

void UnregisterResources(const ResourceSet& set) {
    auto& sets = Sets();
    // Compares addresses, not contents; a set that was never registered is ignored.
    sets.erase(std::remove(sets.begin(), sets.end(), &set), sets.end());
}

const char* FindStringUtf8(UINT id) {
    return FirstMatch([id](const ResourceSet* set) -> const char* {
        // The binary search needs each set's strings in ascending order of id. It yields the first
        // entry not below id, which may be a larger one or the end, hence the check afterwards.
        const StringResource* end = set->strings + set->stringCount;
        const StringResource* it =
            std::lower_bound(set->strings, end, id,
                             [](const StringResource& s, UINT value) { return s.id < value; });
        return it != end && it->id == id ? it->text : nullptr;
    });
}

std::string LoadStringText(UINT id) {
    const char* text = FindStringUtf8(id);
    return text ? ResourceText(text) : std::string();
}

const MenuTemplate* FindMenu(UINT id) {
    // Id 0 turns into a null pointer here, so the overload below answers null for it.
    return FindMenu(MAKEINTRESOURCE(id));
}
const MenuTemplate* FindMenu(LPCSTR name) {
    // MakeKey would take null for the number 0, so null is turned away first.
    if (!name) return nullptr;
    return FindIn<MenuTemplate>(&ResourceSet::menus, &ResourceSet::menuCount, MakeKey(name));
}

const AcceleratorTemplate* FindAccelerators(UINT id) {
    return FindAccelerators(MAKEINTRESOURCE(id));
}
const AcceleratorTemplate* FindAccelerators(LPCSTR name) {
    if (!name) return nullptr;
    return FindIn<AcceleratorTemplate>(&ResourceSet::accelerators, &ResourceSet::acceleratorCount,
                                       MakeKey(name));
}

const DialogTemplate* FindDialog(UINT id) {
    return FindDialog(MAKEINTRESOURCE(id));
}
const DialogTemplate* FindDialog(LPCSTR name) {
    if (!name) return nullptr;
    return FindIn<DialogTemplate>(&ResourceSet::dialogs, &ResourceSet::dialogCount, MakeKey(name));
}

const ToolbarTemplate* FindToolbar(UINT id) {
    return FindToolbar(MAKEINTRESOURCE(id));
}
const ToolbarTemplate* FindToolbar(LPCSTR name) {
    if (!name) return nullptr;
    return FindIn<ToolbarTemplate>(&ResourceSet::toolbars, &ResourceSet::toolbarCount,
                                   MakeKey(name));
}

const BinaryResource* FindBinaryResource(LPCSTR type, UINT id) {
    return FindBinaryResource(type, MAKEINTRESOURCE(id));
}

const BinaryResource* FindBinaryResource(LPCSTR type, LPCSTR name) {
    if (!type || !name) return nullptr;
    Key typeKey = MakeKey(type);
    // The group types of icons and cursors name the same files here.
    if (!typeKey.text && typeKey.id == 14) typeKey.id = 3;
    if (!typeKey.text && typeKey.id == 12) typeKey.id = 1;
    Key nameKey = MakeKey(name);
    return FirstMatch([&](const ResourceSet* set) -> const BinaryResource* {
        for (size_t i = 0; i < set->binaryCount; ++i) {
            const BinaryResource& binary = set->binaries[i];
            if (Matches(binary.type, typeKey) && Matches(binary.name, nameKey)) return &binary;
        }
        return nullptr;
    });
}

} // namespace kq

int LoadString(HINSTANCE, UINT id, LPSTR buffer, int bufferMax) {
    // Returns 0 without touching the buffer when there is no room even for the terminator.
    if (!buffer || bufferMax <= 0) return 0;
    std::string text = kq::LoadStringText(id);
    // One byte is held back for the terminator, so a bufferMax of 1 yields an empty string.
    size_t limit = static_cast<size_t>(bufferMax) - 1;
    size_t length = 0;
    bool dbcs = GetACP() == 932;
    while (length < text.size()) {
        auto c = static_cast<unsigned char>(text[length]);
        // In code page 932 these lead bytes start a two-byte character, which must not be cut in
        // half. With bufferMax 4 and two such characters, limit is 3: the first takes length to 2,
        // the second would need 4, so 2 bytes are copied.
        size_t step = dbcs && ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) ? 2 : 1;
        // The second test stops at a lead byte that ends the text without its partner.
        if (length + step > limit || length + step > text.size()) break;
        length += step;
    }
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}
