// Path handling for opening module files: extensions and letter case.
#pragma once

#include <string>

// The path's extension with its dot (".s3m"), or "" when the file name has none.
std::string ExtensionOf(const std::string& path);

// The path rebuilt with `extension` in place of its own (a "." is put before an
// extension that lacks one); a null extension keeps the path as it is.
std::string ForceExtension(const std::string& path, const char* extension);

// The path itself when it exists; otherwise the entry of its directory whose name
// matches regardless of letter case, if there is one; otherwise the path unchanged.
std::string FindPathIgnoringCase(const std::string& path);
