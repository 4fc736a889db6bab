#pragma once

#include "core/walk/ContentRead.h"
#include "core/walk/DiskWalk.h"

#include <cstddef>
#include <functional>
#include <memory>

namespace orvandel {

// The content of a file row: null when it cannot be read. A symbolic link
// has none to read, and nothing is missing for it: isLink says so.
struct RowContent {
    std::unique_ptr<ContentFile> file;
    bool isLink = false;
};

// Opens the content of the file row at index of the batch it came with.
// Called on any thread, also after the walk has returned, as long as the
// batch waits to be handed over.
using RowContents = std::function<RowContent(const NewEntry& row, std::size_t index)>;
using FileBatchReceiver = std::function<bool(WalkBatch&&, RowContents&&)>;
// A walk whose batches come with how to open their files.
using FileWalkSource = std::function<WalkSummary(const FileBatchReceiver& onBatch)>;

} // namespace orvandel
