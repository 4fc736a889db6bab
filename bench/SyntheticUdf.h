#pragma once

#include <QString>

#include <cstdint>

namespace orvandel::bench {

// The shape of a UDF image written byte by byte (no mounting, no formatter):
// one physical partition, a root directory of `files` files named
// "file0000001.dat" and so on, and, when subdirectoryFiles > 0, a directory
// "sub" after them holding that many more. File i is i % 4000 bytes long and
// dated 2021-03-04 05:06:07 UTC; with sharedFileEntry every name leads to
// one file entry (the smallest image for a given number of names).
struct SyntheticUdfShape {
    int files = 0;
    int subdirectoryFiles = 0;
    bool sharedFileEntry = false;
    // Every file of the root under the one name "file0000001.dat", as a
    // damaged or hand-made directory may list them.
    bool repeatedName = false;
    // Blocks the partition descriptor leaves out at the end of the
    // partition, as if the image had been cut and its descriptor patched.
    std::uint32_t partitionShortBy = 0;
};

// Writes the image to path (replacing it); false when the file cannot be written.
bool writeSyntheticUdf(const QString& path, const SyntheticUdfShape& shape);

} // namespace orvandel::bench
