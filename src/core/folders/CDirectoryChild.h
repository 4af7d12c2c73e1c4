#pragma once

namespace sonnelo {

// What the folder tree asks of every item to tell a folder with subfolders from one
// without: true for a leaf, false for a branch.
class CDirectoryChild {
public:
    virtual ~CDirectoryChild() = default;
    virtual bool isChildItem() const = 0;
};

}  // namespace sonnelo
