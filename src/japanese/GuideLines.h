#pragma once

#include <QFont>
#include <QString>
#include <QTextLayout>
#include <QWidget>

#include <vector>

// The guide of keys and, under it, what has been typed of it: two lines drawn by one widget from
// one text layout. The layout is shaped, and every character's place measured, only when the
// guide's text changes (a new item, or another spelling taken), so a key costs no measuring. The
// widget paints the window's black itself and asks for the repaint of only what a key changed:
// the characters newly typed, a miss mark put or taken away. A guide wider than the line moves
// on in jumps, each keeping a part of what was typed in sight and room for the keys to come.
class GuideLines final : public QWidget
{
public:
    // lineHeight: each line's height; the widget is two lines high.
    GuideLines(QWidget* parent, const QFont& font, int lineHeight);

    // With itemsApart, the guide is blank-separated items (each kana with its keys) and the line
    // only ever begins at an item's start.
    void setGuide(const QString& guide, bool itemsApart);
    // How many of the guide's characters are typed.
    void setTyped(int length);
    // The guide's next character marked as missed, until setTyped or setGuide.
    void markMiss();

    const QString& guide() const { return m_guide; }
    int typed() const { return m_typed; }
    bool missMarked() const { return m_missAt >= 0; }
    // The part of each line in sight: the guide from its first character shown, and the typed
    // part from there.
    QString shownGuide() const { return m_guide.mid(m_first); }
    QString shownTyped() const { return m_guide.mid(m_first, qMax(0, m_typed - m_first)); }
    // Where the guide's character at index begins, in the widget (for tests of what is in sight).
    int xOf(int index) const;

    static constexpr QRgb kGuideColour = 0xFFFFFFFF;
    static constexpr QRgb kTypedColour = 0xFF00FF00;
    static constexpr QRgb kMissColour = 0xFFE00000;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Chooses the first character in sight so that the typed end is in sight; true if it moved.
    bool placeLine();
    void updateLines();
    QRect cellRect(int from, int to, int line) const;

    QFont m_font;
    int m_lineHeight;
    int m_band;
    QString m_guide;
    bool m_itemsApart = false;
    QTextLayout m_layout;
    std::vector<qreal> m_x; // where each character begins in the layout, and the end
    int m_typed = 0;
    int m_missAt = -1;
    int m_first = 0;   // the first character in sight
    qreal m_shift = 0; // what the layout is moved by: the centring, or minus the part out of sight
};
