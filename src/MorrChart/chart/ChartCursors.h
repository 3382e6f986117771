#pragma once
// The chart's twelve mouse cursors (ids 8011 to 8023, no 8015), pictures with hot spots built
// into the chart library.

#include <QCursor>

#include <map>

// The system's hand (IDC_HAND), kept with the chart's own cursors.
constexpr unsigned kChartCursorHand = 32649;

class CChartCursors {
public:
    // Loads every picture; needs the GUI application.
    void Load();
    // Null for an id without a picture.
    const QCursor* Find(unsigned id) const;
    size_t GetCount() const { return m_mapCursor.size(); }

private:
    std::map<unsigned, QCursor> m_mapCursor;
};
