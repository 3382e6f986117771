#pragma once
// The demo market's codes: lines "code,market,kind,reference,ladder" as the code-data generator
// writes them into demo/data/Reference.txt and demo/data/OverseasReference.txt, which are built
// into the library.

#include "market/DemoInstrument.h"

#include <QString>

#include <vector>

class QIODevice;

class CReferenceFile {
public:
    // Every line of the device; an empty result and the line's number and fault in *error when a
    // line does not read.
    static std::vector<CDemoInstrument> Read(QIODevice& device, QString* error);
    // The codes generated from the installation's master data.
    static std::vector<CDemoInstrument> Shipped();
    // The overseas codes of the same data (foreign securities, futures and options), which only
    // the overseas orders reach.
    static std::vector<CDemoInstrument> Overseas();
};
