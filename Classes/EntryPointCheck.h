#pragma once
// The entry points still unbound in this program against the checked-in list of owners not built
// yet ("Owner Name" lines; blank lines and lines starting with '#' are comments). The player runs
// it right after it is linked, so an owner that drifts from its declared entry point fails the
// build: every line returned is one disagreement.

#include <string>
#include <vector>

std::vector<std::string> FindEntryPointListMismatches(const std::string& listPath);
