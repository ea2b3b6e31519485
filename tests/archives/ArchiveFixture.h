// Shared helpers of the archive tests: a private work folder per test, listing into a vector,
// the shipped fixtures, and file contents made from a seed.
#pragma once

#include "archives/ArchiveReader.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace skr::test {

// Every test gets its own tree and its own work folder inside it.
class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs a shell command in the test's tree; the test fails when it fails.
    void Sh(const std::string& command);
    // Path of a file in the test's tree.
    std::string P(const std::string& rel) const { return tmp.Path() + rel; }
    // The entries directly in the work folder's "arch/" (extraction leftovers).
    std::vector<std::string> ArchLeftovers() const;

    TempDir tmp;
    std::string work;
};

// All entries of an archive; `ok` gets the result of ListEntries.
std::vector<ArchiveEntry> ListAll(const std::string& path, bool* ok = nullptr);
// Names only.
std::vector<std::string> Names(const std::vector<ArchiveEntry>& entries);
const ArchiveEntry* Find(const std::vector<ArchiveEntry>& entries, const std::string& name);

// A shipped fixture of tests/fixtures/archives/.
std::string Shipped(const std::string& name);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);
bool Exists(const std::string& path);
// Every entry but folders below a folder, recursively (none when the folder is empty text).
std::vector<std::string> FilesBelow(const std::string& folder);
// Bytes that do not compress, and text that does (words of a small vocabulary).
std::string RandomBytes(size_t size, uint32_t seed);
std::string WordText(size_t size, uint32_t seed);

} // namespace skr::test
