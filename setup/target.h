// The target directory: what the install dialog proposes, what Continue
// and Browse make of it, and its creation.
#pragma once
#include <string>

// The home directory stands for the root of the Windows directory's drive.
std::string ProposedDirectory(const std::string& home, const std::string& directoryPrompt);

// What Browse puts into the field: the chosen directory, a separator unless
// it already ends in one, and "kelvane/".
std::string BrowsedDirectory(const std::string& chosen);

// Continue lower-cases the path. Lower case made no difference on the
// systems the setup came from; here it would name another directory, so
// only the components that do not exist yet (the ones the setup creates)
// are lower-cased and existing ones keep their spelling.
std::string LowerCaseNewComponents(const std::string& path);

// Gives the target its trailing separator and creates each missing
// directory of it in turn. Only an absolute path is accepted. Returns false
// when the path is refused or a directory cannot be made.
bool CreateTargetDirectory(std::string* target);

// Creates every missing directory of an absolute path (mode 0755).
bool MakeDirectories(const std::string& path);
