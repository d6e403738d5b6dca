// The text of the files in a folder, for tests that read what a file log wrote.
// Header-only: each test folder is its own program set.
#pragma once

#include <dirent.h>

#include <fstream>
#include <sstream>
#include <string>

namespace test_support {

// Every file of `dir` (no subfolders' contents), one after another in the order
// the folder lists them; "" when the folder cannot be read.
inline std::string DirText(const std::string& dir) {
    std::string text;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] == '.') continue;
            std::ifstream f(dir + "/" + e->d_name);
            std::stringstream ss;
            ss << f.rdbuf();
            text += ss.str();
        }
        closedir(d);
    }
    return text;
}

}  // namespace test_support
