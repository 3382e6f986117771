#include "MorrChart/chart/ChartCursors.h"

#include <QPixmap>
#include <QString>

namespace {

struct CursorPicture {
    unsigned id;
    int hotX, hotY;
};

// In the order the chart loads them; the hot spot is where the picture points.
constexpr CursorPicture kPictures[] = {
    {8012, 16, 16}, // zoom handle
    {8011, 16, 16}, // X-axis scroll bar
    {8014, 0, 0},   // a graph dragged inside the window
    {8022, 12, 2},  // over a legend entry
    {8016, 0, 0},   // a graph dragged out of the window: delete
    {8017, 16, 16}, // gap between panes side by side
    {8013, 16, 16}, // gap between panes one above the other
    {8018, 16, 16}, // cross-hair
    {8019, 0, 0},   // a pane
    {8020, 2, 29},  // placing a drawing tool
    {8021, 8, 8},   // a drawing tool's anchor
    {8023, 16, 16}, // moving a drawing tool
};

} // namespace

void CChartCursors::Load() {
    for (const CursorPicture& picture : kPictures) {
        const QPixmap pixmap(QStringLiteral(":/MorrChart/cursors/%1.png").arg(picture.id));
        if (!pixmap.isNull())
            m_mapCursor.insert_or_assign(picture.id, QCursor(pixmap, picture.hotX, picture.hotY));
    }
    m_mapCursor.insert_or_assign(kChartCursorHand, QCursor(Qt::PointingHandCursor));
}

const QCursor* CChartCursors::Find(unsigned id) const {
    const auto it = m_mapCursor.find(id);
    return it == m_mapCursor.end() ? nullptr : &it->second;
}
