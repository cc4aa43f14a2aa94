#include "japanese/GuideLines.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QTextLine>

#include <cmath>

namespace {

// When the typed end goes past this share of the line, the line jumps on to leave it at kKeepShare.
// Far apart, so that a jump, which draws both lines again, comes seldom.
constexpr qreal kJumpShare = 0.9;
constexpr qreal kKeepShare = 0.1;

} // namespace

GuideLines::GuideLines(QWidget* parent, const QFont& font, int lineHeight)
    : QWidget(parent), m_font(font), m_lineHeight(lineHeight),
      // The text's own height in each line: the rest of a line is never drawn on.
      m_band(qMin(lineHeight, QFontMetrics(font).height() + 2))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(font);
    m_layout.setFont(font);
    m_layout.setCacheEnabled(true);
}

void GuideLines::setGuide(const QString& guide, bool itemsApart)
{
    if (guide == m_guide && itemsApart == m_itemsApart)
        return;
    // The characters both guides share at the front keep their places (a spelling changes only what
    // comes after the typed part); the rest of the guide line is drawn again.
    qsizetype same = 0;
    while (same < guide.size() && same < m_guide.size() && guide.at(same) == m_guide.at(same))
        ++same;
    const qreal oldShift = m_shift;
    const int oldFirst = m_first;
    const QRect oldRest = cellRect(int(same), int(m_guide.size()), 0);

    m_guide = guide;
    m_itemsApart = itemsApart;
    m_layout.setText(guide);
    m_layout.beginLayout();
    QTextLine line = m_layout.createLine();
    if (line.isValid())
        line.setLineWidth(1e6);
    m_layout.endLayout();
    m_x.resize(size_t(guide.size()) + 1);
    for (qsizetype i = 0; i <= guide.size(); ++i)
        m_x[size_t(i)] = line.isValid() ? line.cursorToX(int(i)) : 0;
    m_typed = qMin(m_typed, int(guide.size()));
    m_missAt = -1;
    if (m_first > same)
        m_first = 0;
    placeLine();
    if (same == 0 || m_shift != oldShift || m_first != oldFirst)
        updateLines();
    else
        update(oldRest.united(cellRect(int(same), int(guide.size()), 0)));
}

void GuideLines::setTyped(int length)
{
    length = qBound(0, length, int(m_guide.size()));
    const int before = m_typed;
    QRect changed;
    if (m_missAt >= 0)
        changed = cellRect(m_missAt, m_missAt + 1, 0);
    m_missAt = -1;
    m_typed = length;
    if (placeLine()) {
        updateLines();
        return;
    }
    if (length != before)
        changed = changed.united(cellRect(qMin(before, length), qMax(before, length), 1));
    if (!changed.isEmpty())
        update(changed);
}

void GuideLines::markMiss()
{
    if (m_typed >= m_guide.size() || m_missAt == m_typed)
        return;
    m_missAt = m_typed;
    update(cellRect(m_missAt, m_missAt + 1, 0));
}

void GuideLines::updateLines()
{
    update(QRegion(0, 0, width(), m_band) + QRegion(0, m_lineHeight, width(), m_band));
}

int GuideLines::xOf(int index) const
{
    if (index < 0 || size_t(index) >= m_x.size())
        return 0;
    return int(std::floor(m_x[size_t(index)] + m_shift));
}

bool GuideLines::placeLine()
{
    const qreal room = width();
    const qreal whole = m_x.empty() ? 0 : m_x.back();
    const qreal oldShift = m_shift;
    if (whole <= room) {
        m_first = 0;
        m_shift = std::floor((room - whole) / 2);
        return m_shift != oldShift;
    }
    const qreal cursor = m_x[size_t(m_typed)];
    const qreal inSight = cursor + m_shift;
    const bool placed = m_shift <= 0 && m_x[size_t(m_first)] + m_shift == 0;
    if (placed && inSight >= 0 && inSight <= room * kJumpShare)
        return false;
    // The last character (an item's start, where items are apart) that leaves the typed end at most
    // kKeepShare of the line in.
    int first = m_typed;
    while (first > 0 && cursor - m_x[size_t(first - 1)] <= room * kKeepShare)
        --first;
    if (m_itemsApart)
        while (first > 0 && m_guide.at(first - 1) != u' ')
            --first;
    // Never further on than the guide's end needs.
    while (first > 0 && whole - m_x[size_t(first - 1)] <= room)
        --first;
    if (m_itemsApart)
        while (first > 0 && m_guide.at(first - 1) != u' ')
            --first;
    m_first = first;
    m_shift = -m_x[size_t(first)];
    return m_shift != oldShift;
}

QRect GuideLines::cellRect(int from, int to, int line) const
{
    if (from >= to || m_x.empty())
        return {};
    from = qBound(0, from, int(m_x.size()) - 1);
    to = qBound(0, to, int(m_x.size()) - 1);
    const int left = int(std::floor(m_x[size_t(from)] + m_shift)) - 2;
    const int right = int(std::ceil(m_x[size_t(to)] + m_shift)) + 2;
    return QRect(left, line * m_lineHeight, right - left, m_band).intersected(rect());
}

void GuideLines::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::black);
    if (m_guide.isEmpty())
        return;
    if (m_missAt >= 0)
        painter.fillRect(cellRect(m_missAt, m_missAt + 1, 0).adjusted(2, 1, -2, -1),
                         QColor::fromRgb(kMissColour));
    const QPointF origin(m_shift, 0);
    painter.setPen(QColor::fromRgb(kGuideColour));
    painter.setClipRect(event->rect().intersected(QRect(0, 0, width(), m_lineHeight)));
    m_layout.draw(&painter, origin);
    // The typed part: the guide's own glyphs, one line down, as far as typed.
    const int typedEnd = xOf(m_typed);
    const QRect typedPart =
        QRect(0, m_lineHeight, qMax(0, typedEnd), m_lineHeight).intersected(event->rect());
    if (m_typed > 0 && !typedPart.isEmpty()) {
        painter.setClipRect(typedPart);
        painter.setPen(QColor::fromRgb(kTypedColour));
        m_layout.draw(&painter, origin + QPointF(0, m_lineHeight));
    }
}
