#pragma once
// Stands in for the chart's file dialogs while it lives: records every request and answers with
// a fixed path ("" cancels).

#include "MorrChart/chart/SheetFileDialog.h"

#include <string>
#include <utility>
#include <vector>

struct ChooserRecorder {
    explicit ChooserRecorder(std::string answer) : path(std::move(answer)) {
        previous = CSheetFileDialog::SetChooser([this](const CSheetFileRequest& request) {
            asked.push_back(request);
            return path;
        });
    }
    ~ChooserRecorder() { CSheetFileDialog::SetChooser(previous); }
    ChooserRecorder(const ChooserRecorder&) = delete;
    ChooserRecorder& operator=(const ChooserRecorder&) = delete;
    std::string path;
    std::vector<CSheetFileRequest> asked;
    CSheetFileDialog::Chooser previous;
};
