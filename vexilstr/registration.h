// The registration of the library's four classes and its type library in
// the suite's registry file (registry.ini: one section a key, named by its
// path below the classes root; "@" is a key's default value; an empty key
// holds an empty "@").
//
// What is written, script by script in object-map order (control,
// communication page, string-update page, about page), then the control's
// component categories and the type library. Keys marked "replace" are
// removed with everything below them before they are written, and removed
// on unregistration; other keys lose on unregistration the values the
// scripts wrote, and go when nothing is left in or below them. The roots
// ("CLSID", "TypeLib", "Interface") are never removed.
//
// Both operations are one locked batch of the profile layer: one read, every
// change in memory, one atomic replace, with the profile files' lock held
// from the read to the rename. A crash leaves the file as it was or fully
// (un)registered, never half done, and another writer taking that lock
// loses none of its changes.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vexil::str {

struct RegistryValue {
    std::string key;
    std::string name;  ///< "@" for the key's default value
    std::string value;
};

struct RegistryScript {
    std::vector<RegistryValue> values;  ///< in writing order
    std::vector<std::string> replaced;  ///< keys removed before writing
};

/// The scripts, categories and type library of a library at `modulePath` ("%MODULE%").
std::vector<RegistryScript> registrationScripts(const std::string& modulePath);

/// Writes every script to the registry file `registry`; false when it cannot be written.
bool registerServer(const std::filesystem::path& registry, const std::string& modulePath);
/// Removes what registerServer wrote; false when the file cannot be written.
bool unregisterServer(const std::filesystem::path& registry, const std::string& modulePath);

}  // namespace vexil::str
