/*
 * Turns the module path into lists of registry keys and values, then applies them to the registry
 * file or takes them out again. Registering and unregistering build the same lists, the first
 * walking them forwards and the second backwards. The module path goes into values and not into
 * keys, so unregistering finds its entries whatever path it is given.
 */
#include "vexilstr/registration.h"

#include "platform/com/com_types.h"
#include "platform/profile.h"
#include "vexilstr/vexilstr.h"

namespace vexil::str {

namespace fs = std::filesystem;
using namespace vexil::com;

namespace {

// Cuts each UTF-16 unit to one char, so the text must be ASCII to come through unchanged.
std::string narrow(std::u16string_view s) { return std::string(s.begin(), s.end()); }

// Component categories the control implements: insertable, control, safe
// for scripting, safe for initializing.
constexpr GUID kCategories[] = {
    {0x40FC6ED3, 0x2438, 0x11CF, {0xA3, 0xDB, 0x08, 0x00, 0x36, 0xF1, 0x25, 0x02}},
    {0x40FC6ED4, 0x2438, 0x11CF, {0xA3, 0xDB, 0x08, 0x00, 0x36, 0xF1, 0x25, 0x02}},
    {0x7DD95801, 0x9882, 0x11CF, {0x9F, 0xA9, 0x00, 0xAA, 0x00, 0x6C, 0x42, 0xC4}},
    {0x7DD95802, 0x9882, 0x11CF, {0x9F, 0xA9, 0x00, 0xAA, 0x00, 0x6C, 0x42, 0xC4}},
};
// The platform's proxies of dual interfaces and of dispinterfaces.
constexpr const char* kDualProxy = "{00020424-0000-0000-C000-000000000046}";
constexpr const char* kDispatchProxy = "{00020420-0000-0000-C000-000000000046}";

// Builds the entries of one page class. The name BdxSignCommunicationProp gives the versioned
// Vexilstr.BdxSignCommunicationProp.1 and, without the suffix, the version-independent name whose
// CurVer points to it. Only the CLSID tree is replaced; the keys of the two names are overwritten
// value by value.
RegistryScript pageScript(const CLSID& clsid, const std::string& name, const std::string& module) {
    const std::string id = guidToString(clsid), progId = "Vexilstr." + name + ".1", vip = "Vexilstr." + name;
    const std::string desc = name + " Class", key = "CLSID\\" + id;
    return {{
                {progId, "@", desc},
                {progId + "\\CLSID", "@", id},
                {vip, "@", desc},
                {vip + "\\CLSID", "@", id},
                {vip + "\\CurVer", "@", progId},
                {key, "@", desc},
                {key + "\\Programmable", "@", ""},
                {key + "\\InprocServer32", "@", module},
                {key + "\\InprocServer32", "ThreadingModel", "Apartment"},
            },
            {key, key + "\\Programmable"}};
}

// True for the key itself and for its descendants, ignoring ASCII case. The character after the
// prefix must be a backslash, so CLSID\AB is not below CLSID\A, while clsid\a\Control is.
bool isBelow(const std::string& section, const std::string& key) {
    if (section.size() < key.size()) return false;
    auto lower = [](std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return s;
    };
    const std::string s = lower(section), k = lower(key);
    return s == k || (s.size() > k.size() && s.compare(0, k.size(), k) == 0 && s[k.size()] == '\\');
}

// Removes `key` and every key below it.
bool removeTree(ProfileEdit& file, const std::string& key) {
    for (const std::string& s : file.sections())
        if (isBelow(s, key) && !file.deleteSection(s)) return false;
    return true;
}

// Removes `key` when it holds no value and has no key below it.
bool removeIfEmpty(ProfileEdit& file, const std::string& key) {
    // Leaving the key in place counts as success too; false means that the deletion failed.
    if (!file.keys(key).empty()) return true;
    // Two keys that are each below the other are the same key, perhaps in different case, so only
    // a strict descendant keeps the key.
    for (const std::string& s : file.sections())
        if (isBelow(s, key) && !isBelow(key, s)) return true;
    return file.deleteSection(key);
}

}  // namespace

std::vector<RegistryScript> registrationScripts(const std::string& module) {
    const std::string clsid = guidToString(CLSID_VexilStringUpdateCtrl);
    const std::string libid = guidToString(LIBID_VexilStringUpdateControl);
    const std::string progId = narrow(kProgId), vip = narrow(kVersionIndependentProgId);
    const std::string desc = narrow(kDescription);
    const std::string key = "CLSID\\" + clsid;
    // The first replaced key covers the other four, which lie below it. Its removal also clears
    // the component categories, so this script has to run before the one that writes them.
    RegistryScript control{
        {
            {progId, "@", desc},
            {progId + "\\CLSID", "@", clsid},
            {progId + "\\Insertable", "@", ""},
            {vip, "@", desc},
            {vip + "\\CLSID", "@", clsid},
            {vip + "\\CurVer", "@", progId},
            {key, "@", desc},
            {key + "\\ProgID", "@", progId},
            {key + "\\VersionIndependentProgID", "@", vip},
            {key + "\\Programmable", "@", ""},
            {key + "\\InprocServer32", "@", module},
            {key + "\\InprocServer32", "ThreadingModel", "Apartment"},
            {key + "\\Control", "@", ""},
            {key + "\\Insertable", "@", ""},
            {key + "\\ToolboxBitmap32", "@", module + ", 202"},
            {key + "\\MiscStatus", "@", "0"},
            {key + "\\MiscStatus\\1", "@", std::to_string(kMiscStatus)},
            {key + "\\TypeLib", "@", libid},
            {key + "\\Version", "@", "1.0"},
            {key + "\\verb\\0", "@", "&Properties, 0, 2"},
        },
        {key, key + "\\Programmable", key + "\\Control", key + "\\Insertable", key + "\\ToolboxBitmap32"}};

    // This script replaces nothing: its keys lie in the control's tree, and a removal here could
    // take out what the control's script has just written.
    RegistryScript categories;
    for (const GUID& c : kCategories)
        categories.values.push_back({key + "\\Implemented Categories\\" + guidToString(c), "@", ""});

    // The type library, as the platform's type-library registration writes
    // it: the library under its version and locale (1033), and its two
    // interfaces with their proxies.
    const std::string lib = "TypeLib\\" + libid + "\\1.0";
    // A module given as a bare file name has no parent, which leaves HELPDIR empty.
    const std::string folder = fs::path(module).parent_path().string();
    // Locale 1033 is 409 in hexadecimal, as the key spells it. Only this version's tree is
    // replaced, so other versions under the same library id stay.
    RegistryScript typeLib{{{lib, "@", desc},
                            {lib + "\\409\\linux", "@", module},
                            {lib + "\\FLAGS", "@", "0"},
                            {lib + "\\HELPDIR", "@", folder}},
                           {lib}};
    // Appends to typeLib through the captured reference, so the calls must come before typeLib is
    // copied into the result. Each interface key is replaced with its whole tree.
    auto addInterface = [&](const IID& iid, const char* name, const char* proxy) {
        const std::string k = "Interface\\" + guidToString(iid);
        typeLib.values.insert(typeLib.values.end(), {{k, "@", name},
                                                     {k + "\\ProxyStubClsid", "@", proxy},
                                                     {k + "\\ProxyStubClsid32", "@", proxy},
                                                     {k + "\\TypeLib", "@", libid},
                                                     {k + "\\TypeLib", "Version", "1.0"}});
        typeLib.replaced.push_back(k);
    };
    addInterface(IID_IVexilStringUpdateCtrl, "IVexilStringUpdateCtrl", kDualProxy);
    addInterface(DIID__IVexilStringUpdateCtrlEvents, "_IVexilStringUpdateCtrlEvents", kDispatchProxy);

    return {control,
            categories,
            pageScript(CLSID_BdxSignCommunicationProp, "BdxSignCommunicationProp", module),
            pageScript(CLSID_VexilStringUpdateCtrlProps, "VexilStringUpdateCtrlProps", module),
            pageScript(CLSID_CVexilStringUpdateCtrlAbout, "CVexilStringUpdateCtrlAbout", module),
            typeLib};
}

// Within a script the removals come before the writes, since removing a replaced key afterwards
// would take the new values with it. The first failed edit ends the callback with false.
bool registerServer(const fs::path& registry, const std::string& modulePath) {
    const auto scripts = registrationScripts(modulePath);
    return ProfileFile(registry).update([&](ProfileEdit& file) {
        for (const RegistryScript& s : scripts) {
            for (const std::string& k : s.replaced)
                if (!removeTree(file, k)) return false;
            for (const RegistryValue& v : s.values)
                if (!file.writeString(v.key, v.name, v.value)) return false;
        }
        return true;
    });
}

// Replaced trees go whole. Values outside them, such as those under the program names, are cleared
// singly and their keys dropped once empty, which spares anything else stored there.
bool unregisterServer(const fs::path& registry, const std::string& modulePath) {
    const auto scripts = registrationScripts(modulePath);
    return ProfileFile(registry).update([&](ProfileEdit& file) {
        for (auto s = scripts.rbegin(); s != scripts.rend(); ++s) {
            for (const std::string& k : s->replaced)
                if (!removeTree(file, k)) return false;
            // Deepest keys first, so a parent is empty when its turn comes.
            for (auto v = s->values.rbegin(); v != s->values.rend(); ++v) {
                if (!file.writeString(v->key, v->name, std::nullopt)) return false;
                if (!removeIfEmpty(file, v->key)) return false;
            }
            // The type library's own key goes with its last version.
            for (const RegistryValue& v : s->values)
                if (v.key.rfind("TypeLib\\", 0) == 0) {
                    // The search starts at 8, just past "TypeLib\", so TypeLib\{id}\1.0 is cut to
                    // TypeLib\{id}. The first match is enough, since the script's TypeLib keys
                    // share one id.
                    const std::string libKey = v.key.substr(0, v.key.find('\\', 8));
                    if (!removeIfEmpty(file, libKey)) return false;
                    break;
                }
        }
        return true;
    });
}

}  // namespace vexil::str
