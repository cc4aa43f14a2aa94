/*
 * Checks a run's fields against fixed limits and against each other, and measures text in
 * characters instead of UTF-16 units. brokenRule goes through its rules in order and returns the
 * message of the first one broken, or an empty string when all hold. Later rules lean on earlier
 * ones, so the order matters: the drill is checked before it selects a course range, and the time
 * mode before it selects a number of seconds. Nothing is changed or stored here.
 */
#include "history/RunLimits.h"

#include "japanese/JapaneseList.h"

#include <QRegularExpression>

namespace RunLimits {

// Each list of the table makes two courses, one for each input way; brokenRule reads the way from
// the course's parity.
int japaneseCourses()
{
    return int(JapaneseList::Table.size()) * 2;
}

qsizetype characters(const QString& text)
{
    qsizetype count = 0;
    // A surrogate pair is stepped over as one character, so a letter and a pair, three units,
    // count 2. A lone surrogate counts as one.
    for (qsizetype i = 0; i < text.size(); ++i, ++count) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    }
    return count;
}

// Counts as characters() does and never cuts a pair in half. A shorter text comes back whole, and
// a most of 0 or less gives an empty one.
QString leftCharacters(const QString& text, qsizetype most)
{
    qsizetype units = 0;
    for (qsizetype count = 0; units < text.size() && count < most; ++count)
        units += text[units].isHighSurrogate() && units + 1 < text.size() && text[units + 1].isLowSurrogate()
                     ? 2
                     : 1;
    return text.left(units);
}

QString brokenRule(const RunRecord& run)
{
    const int drill = int(run.drill);
    if (drill < 0 || drill > 3)
        return QStringLiteral("練習の種類 %1 はありません").arg(drill);
    // The last branch takes whatever is left as Japanese, which holds only because other drill
    // numbers were turned away above.
    const int courses = run.drill == Drill::Position ? kPositionCourses
                        : run.drill == Drill::Word   ? kWordCourses
                        : run.drill == Drill::Coach  ? kCoachCourses
                                                     : japaneseCourses();
    if (run.course < 0 || run.course >= courses)
        return QStringLiteral("コース %1 はこの練習にありません").arg(run.course);
    const int inputWay = run.drill == Drill::Japanese ? run.course % 2 : 0;
    if (run.inputWay != inputWay)
        return QStringLiteral("入力方式 %1 はこのコースのものではありません").arg(run.inputWay);
    if (run.drill != Drill::Japanese && !run.listName.isEmpty())
        return QStringLiteral("この練習に一覧の名前はありません");
    if (characters(run.listName) > kMostListCharacters)
        return QStringLiteral("一覧の名前が %1 文字を超えています").arg(kMostListCharacters);
    if (run.timeMode < 0 || run.timeMode > 2)
        return QStringLiteral("時間の設定 %1 はありません").arg(run.timeMode);
    const int ending = int(run.ending);
    if (ending != 0 && ending != 1)
        return QStringLiteral("終わり方 %1 はありません").arg(ending);
    if (run.ending == RunEnding::Timed && run.timeMode == 2)
        return QStringLiteral("時間無制限の練習は時間切れで終わりません");
    const int most = run.timeMode == 0 ? 30 : run.timeMode == 1 ? 60 : kMostUnlimitedSeconds;
    if (run.seconds < 0 || run.seconds > most)
        return QStringLiteral("秒数 %1 はこの時間の設定にありません").arg(run.seconds);
    // Only a timed ending must have the full time: in mode 0 it needs exactly 30 seconds, while a
    // run ended otherwise may have 0 to 30.
    if (run.ending == RunEnding::Timed && run.seconds != most)
        return QStringLiteral("時間切れの練習の秒数が %1 ではありません").arg(most);
    if (run.hits < 0 || run.hits > kMostCount || run.misses < 0 || run.misses > kMostCount)
        return QStringLiteral("ヒットかミスの数が 0～%1 にありません").arg(kMostCount);
    // The score never goes below zero: 10 hits and 15 misses give 0. Both counts are known not to
    // be negative here, so the subtraction cannot overflow.
    if (run.score != qMax(0, run.hits - run.misses))
        return QStringLiteral("スコアがヒットとミスの数に合いません");
    // The extra second leaves room for keys in a second not counted whole, so a run of 0 seconds
    // may still have some.
    if (qint64(run.hits) + run.misses > qint64(kKeysPerSecond) * (qint64(run.seconds) + 1))
        return QStringLiteral("1秒に %1 打を超える速さです").arg(kKeysPerSecond);
    // A kana takes one key at least; the other drills count none.
    if (run.kana < 0 || run.kana > run.hits || (run.drill != Drill::Japanese && run.kana != 0))
        return QStringLiteral("かなの数 %1 がヒットの数に合いません").arg(run.kana);
    if (characters(run.level) > kMostLevelCharacters)
        return QStringLiteral("級の名前が %1 文字を超えています").arg(kMostLevelCharacters);
    const QDate day = run.startedAt.date();
    if (!run.startedAt.isValid() || day.year() < kFirstYear || day.year() > kLastYear)
        return QStringLiteral("開始日時が %1～%2 年の日時ではありません").arg(kFirstYear).arg(kLastYear);
    if (run.user.isEmpty() || characters(run.user) > kMostUserCharacters)
        return QStringLiteral("利用者名が空か %1 文字を超えています").arg(kMostUserCharacters);
    if (characters(run.className) > kMostClassCharacters)
        return QStringLiteral("クラス名が %1 文字を超えています").arg(kMostClassCharacters);
    static const QRegularExpression uid(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    if (!uid.match(run.uid).hasMatch())
        return QStringLiteral("練習の識別子 %1 が正しくありません").arg(run.uid.left(40));
    qint64 asked = 0;
    for (int key = 1; key <= KeyTally::kKeys; ++key) {
        const auto k = size_t(key);
        if (run.keys.targets[k] < 0 || run.keys.misses[k] < 0)
            return QStringLiteral("キー %1 の回数が負の数です").arg(key);
        // Each timed hit ends an ask of the key, and no gap over the pause bound is timed.
        if (run.keys.timedHits[k] < 0 || run.keys.timedHits[k] > run.keys.targets[k] ||
            run.keys.hitMs[k] < 0 || run.keys.hitMs[k] > qint64(run.keys.timedHits[k]) * KeyTally::kPauseMs)
            return QStringLiteral("キー %1 の時間の記録が回数に合いません").arg(key);
        asked += run.keys.targets[k];
    }
    // Each judgement asks for one key at most; once a counter stopped at its top, the keys go on
    // being counted, as fast as a run can go.
    const bool counterFull = run.hits == kMostCount || run.misses == kMostCount;
    const qint64 judged =
        counterFull ? qint64(kKeysPerSecond) * (qint64(run.seconds) + 1) : qint64(run.hits) + run.misses;
    // The one extra is a key asked for but not yet judged when the run ended: 50 hits and 3 misses
    // allow 54 asks.
    if (asked > judged + 1)
        return QStringLiteral("キーの回数がヒットとミスの数を超えています");
    return QString();
}

} // namespace RunLimits
