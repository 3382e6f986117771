#pragma once
// Where each record of the card's files lands in the information and key records.

#include "CardCommands.h"

#include <functional>
#include <vector>

#include <cstddef>

namespace cardlink {

struct Slot {
    unsigned char* target = nullptr;  // null: the tag has no slot
    size_t width = 0;
};

struct FileSpec {
    const char* selectText;  // "E" + the file id
    int selectFailure;
    int readFailure;
    int endTag;
    std::function<Slot(int tag)> slot;
};

// Select the file, then read records "next" until the end tag (at most 64 records, else the read
// failure), each value cut to its slot.
int ReadFileRecords(ByteLink& link, const FileSpec& file);

// Select the file and write record n (from 1) with each field's bytes.
int WriteFileRecords(ByteLink& link, const char* selectText, int selectFailure, int writeFailure,
                     const std::vector<Bytes>& records);

} // namespace cardlink
