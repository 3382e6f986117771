#pragma once
// The legs of a position as the multi-leg calculator reads them from the screen: one per row
// of OLI_CODE whose OLI_CHECK is not 0, in the screen's fixed-point units.

#include "ZelOptionCtrl/model/OneOption.h"

#include <memory>
#include <vector>

class IZelFormVar;

struct SLegInputs {
    IZelFormVar *check, *code, *codeType, *buySell, *qty, *curPrice, *strikePrice, *remain;
    int dayBase;
    double spot, rate, yield, sigma; // model units
};

// The ticked legs, and the days to expiry of the last one (which sets the range's horizon).
std::vector<std::unique_ptr<COneOption>> ReadLegs(const SLegInputs& in, double& lastRemain);
