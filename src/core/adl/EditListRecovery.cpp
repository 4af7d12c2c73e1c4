#include "adl/EditListRecovery.h"

#include "adl/CAdl.h"
#include "platform/TempFile.h"

namespace sonnelo::editlist {

bool isWhole(const FileSystem& fs, const std::string& path)
{
    // A torn or unsynced copy lacks a section's closing tag or holds zeros: the reader
    // refuses it.
    // CAdl takes a writable layer; opened read-only it writes nothing.
    CAdl adl(nullptr, const_cast<FileSystem*>(&fs));
    const bool read = adl.OpenFile(path.c_str(), true);
    adl.CloseFile();
    return read;
}

std::string pathToRead(const FileSystem& fs, const std::string& adlPath)
{
    const std::string orphan = fileio::TempFile::CompleteOrphan(
        fs, adlPath, [&fs](const std::string& path) { return isWhole(fs, path); });
    return orphan.empty() ? adlPath : orphan;
}

Result restore(FileSystem& fs, const std::string& adlPath)
{
    return fileio::TempFile::RestoreOrphan(fs, adlPath,
                                           [&fs](const std::string& path) { return isWhole(fs, path); });
}

}  // namespace sonnelo::editlist
