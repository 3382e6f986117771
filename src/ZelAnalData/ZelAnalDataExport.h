#pragma once
// What the indicator and strategy library shows to the chart, its dialogs and the trees.

#define ZELANALDATA_EXPORT __attribute__((visibility("default")))
