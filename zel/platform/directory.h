// Creating the directories the library writes into, and deciding whether a
// directory is private enough to trust the files in it. Any thread.
#pragma once
#include "zel/export.h"
#include "zel/platform/CString.h"

namespace zel::platform {

// Whether dir is a directory (not a link to one) that belongs to the calling
// user and is closed to group and others: nobody else can have put anything
// into it, so the files and links in it are the user's own.
ZEL_API bool IsPrivateDirectory(const CString& dir);

// Makes an existing directory of the calling user private: the permission
// bits of group and others are removed when neither could write into it. A
// directory others can write into is left alone (it may hold what they put
// there, and may be shared on purpose). Answers IsPrivateDirectory(dir).
ZEL_API bool MakePrivateDirectory(const CString& dir);

// Creates dir and any missing parents; the directories it creates get mode
// `mode`. When ownerOnly is set, dir itself must end up private
// (MakePrivateDirectory). Returns false when that cannot be achieved.
ZEL_API bool MakeDirectories(const CString& dir, unsigned mode, bool ownerOnly);

}  // namespace zel::platform
