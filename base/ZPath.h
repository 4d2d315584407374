#pragma once
// Path texts: split and join paths without touching the file system (only
// GetCurrentDirectoryPath asks the system). See ZPath.cpp for the rules.

#include "base/ZString.h"

ZString MakeAbsolutePath(ZString path);
ZString GetCurrentDirectoryPath();
ZString CombinePath(ZString folder, ZString relative);
ZString GetFileName(ZString path);
ZString GetFileNameWithoutExtension(ZString path);
ZString GetFileExtension(ZString path);
ZString GetFileDirectory(ZString path);
ZString ChangeFileExtension(ZString path, ZString extension);
