#include "FutureButton.h"

#include "SmallButton.h"

#include <QPainter>

namespace {
const char* const kFutureCaptions[] = {"期", "外", "個"};
}

CMarketButton::CMarketButton(QWidget* parent, const QString& caption) : QAbstractButton(parent) {
    setText(caption);
}

void CMarketButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    codecombo::PaintSmallButton(painter, *this, text());
}

CFutureButton::CFutureButton(QWidget* parent, int mode)
    : CMarketButton(parent, QString::fromUtf8(kFutureCaptions[mode >= 0 && mode <= 2 ? mode : 0])),
      m_nMode(mode) {}

void CFutureButton::SetCodeArrays(const std::vector<std::string>& codes,
                                  const std::vector<std::string>& names,
                                  const std::vector<std::string>& sequences) {
    m_arrCodes = codes;
    m_arrNames = names;
    m_arrSequences = sequences;
}
