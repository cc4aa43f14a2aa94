#pragma once

#include "classview/ClassFigures.h"
#include "history/RunRecord.h"
#include "practice/KeyboardModel.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <vector>

// A class of four pupils in April 2024 (the 1st is a Monday), small enough that every figure of
// the class view can be worked out by hand; the expected figures are written down beside each
// test. Runs of another class and outside the month are mixed in and must be left out.
//
// 田中: 22 timed runs of the home row in 30 seconds, one a day from 1 April, scoring 10, 11, ..., 31
//       (hits = score + 2, misses 2), then on the 23rd a run left by EXIT scoring 99 (12 s, 20 hits,
//       5 misses). Every timed run asks A ten times without a miss and, all but the last, S five
//       times with five misses; the EXIT run asks A ten times with four misses.
// Sato: home row, 30 seconds on 2, 9 and 10 April (10:00), scoring 20, 40, 30; a word run (course 2,
//       one minute) on 10 April at 15:00 scoring 50. Signed in as "sato" on 2 and 9 April. Each
//       home-row run asks A ten times with one miss, the word run "." eight times with two misses.
// 伊藤: one home-row 30-second run on 3 April scoring 5; A five times, five misses.
// 山本: one unlimited home-row run, left by EXIT as every unlimited run is, on 5 April scoring 15;
//       J six times, three misses.
namespace ClassFixture {

inline const QString kClass = QStringLiteral("1年2組");
inline const QDate kFrom{2024, 4, 1};
inline const QDate kTo{2024, 4, 30};

inline int keyOf(char16_t character)
{
    return *KeyboardModel::KeyIndexOf(QChar(character));
}

inline void ask(RunRecord& run, char16_t character, int targets, int misses)
{
    run.keys.targets[static_cast<size_t>(keyOf(character))] = targets;
    run.keys.misses[static_cast<size_t>(keyOf(character))] = misses;
}

inline RunRecord run(const QString& user, Drill drill, int course, int mode, const QDateTime& at, int score)
{
    RunRecord r;
    r.user = user;
    r.className = kClass;
    r.drill = drill;
    r.course = course;
    r.timeMode = mode;
    r.ending = mode == 2 ? RunEnding::Exit : RunEnding::Timed;
    r.startedAt = at;
    r.seconds = mode == 0 ? 30 : 60;
    r.hits = score + 2;
    r.misses = 2;
    r.score = score;
    return r;
}

inline QDateTime april(int day, int hour = 16)
{
    return QDateTime(QDate(2024, 4, day), QTime(hour, 0));
}

// Oldest first, ids given in that order.
inline std::vector<RunRecord> runs()
{
    std::vector<RunRecord> all;
    const QString tanaka = QStringLiteral("田中");
    RunRecord before = run(tanaka, Drill::Position, 0, 0, QDateTime(QDate(2024, 3, 31), QTime(23, 59)), 500);
    all.push_back(before);
    for (int i = 0; i < 22; ++i) {
        RunRecord r = run(tanaka, Drill::Position, 0, 0, april(1 + i), 10 + i);
        ask(r, u'A', 10, 0);
        if (i < 21)
            ask(r, u'S', 5, 5);
        all.push_back(r);
    }
    RunRecord left = run(tanaka, Drill::Position, 0, 0, april(23), 15);
    left.ending = RunEnding::Exit;
    left.seconds = 12;
    left.hits = 20;
    left.misses = 5;
    ask(left, u'A', 10, 4);
    all.push_back(left);

    for (const auto& [day, score] : {std::pair{2, 20}, std::pair{9, 40}, std::pair{10, 30}}) {
        RunRecord r = run(day == 10 ? QStringLiteral("Sato") : QStringLiteral("sato"), Drill::Position, 0, 0,
                          april(day, 10), score);
        ask(r, u'A', 10, 1);
        all.push_back(r);
    }
    RunRecord word = run(QStringLiteral("Sato"), Drill::Word, 1, 1, april(10, 15), 50);
    ask(word, u'.', 8, 2);
    all.push_back(word);

    RunRecord ito = run(QStringLiteral("伊藤"), Drill::Position, 0, 0, april(3), 5);
    ask(ito, u'A', 5, 5);
    all.push_back(ito);
    RunRecord yamamoto = run(QStringLiteral("山本"), Drill::Position, 0, 2, april(5), 15);
    yamamoto.seconds = 95;
    ask(yamamoto, u'J', 6, 3);
    all.push_back(yamamoto);

    RunRecord otherClass = run(QStringLiteral("鈴木"), Drill::Position, 0, 0, april(8), 70);
    otherClass.className = QStringLiteral("1年3組");
    // As many misses as J was missed, so that the run is one a learner can type.
    otherClass.hits = 170;
    otherClass.misses = 100;
    ask(otherClass, u'J', 100, 100);
    all.push_back(otherClass);
    RunRecord after = run(tanaka, Drill::Position, 0, 0, QDateTime(QDate(2024, 5, 1), QTime(0, 0)), 600);
    ask(after, u'J', 100, 2);
    all.push_back(after);

    std::stable_sort(all.begin(), all.end(),
                     [](const RunRecord& a, const RunRecord& b) { return a.startedAt < b.startedAt; });
    for (size_t i = 0; i < all.size(); ++i)
        all[i].id = qint64(i + 1);
    return all;
}

// Every figure of the class view in one text, so that two ways of reading a class are compared whole.
inline QString dump(const ClassFigures& f)
{
    const auto at = [](const QDateTime& t) { return t.toString(Qt::ISODate); };
    QStringList lines;
    lines << QStringLiteral("runs=%1 classes=%2 weak=%3 %4..%5")
                 .arg(f.runs)
                 .arg(f.classNames.join(u','))
                 .arg(f.weak.runs)
                 .arg(at(f.weak.first), at(f.weak.last));
    const auto rate = [](const KeyRate& key) {
        return QStringLiteral("%1 %2/%3 %4 %5x%6")
            .arg(key.key)
            .arg(key.misses)
            .arg(key.targets)
            .arg(key.rate, 0, 'g', 17)
            .arg(key.timedHits)
            .arg(key.meanMs, 0, 'g', 17);
    };
    for (const KeyRate& key : f.weak.keys)
        lines << QStringLiteral("key ") + rate(key);
    lines << QStringLiteral("median %1 half %2").arg(f.weak.medianMs, 0, 'g', 17).arg(f.weak.halfRuns);
    for (const KeyChange& change : f.weak.changes)
        lines
            << QStringLiteral("change %1: %2 -> %3").arg(change.key).arg(rate(change.then), rate(change.now));
    for (const PupilFigures& p : f.pupils) {
        lines << QStringLiteral("pupil %1/%2 runs=%3 s=%4 h=%5 m=%6 share=%7 %8..%9")
                     .arg(p.className, p.name)
                     .arg(p.runs)
                     .arg(p.seconds)
                     .arg(p.hits)
                     .arg(p.misses)
                     .arg(p.missShare, 0, 'g', 17)
                     .arg(at(p.firstAt), at(p.lastAt));
        for (const ChoiceFigures& c : p.choices)
            lines << QStringLiteral("  %1/%2/%3 runs=%4 best=%5 latest=%6 at=%7 trend=%8")
                         .arg(int(c.choice.drill))
                         .arg(c.choice.course)
                         .arg(c.choice.timeMode)
                         .arg(c.runs)
                         .arg(c.best)
                         .arg(c.latest)
                         .arg(at(c.latestAt))
                         .arg(c.trend ? QString::number(*c.trend, 'g', 17) : QStringLiteral("none"));
    }
    for (const ClassChoice& c : f.choices) {
        lines << QStringLiteral("choice %1/%2/%3 runs=%4 pupils=%5")
                     .arg(int(c.choice.drill))
                     .arg(c.choice.course)
                     .arg(c.choice.timeMode)
                     .arg(c.runs)
                     .arg(c.pupils);
        for (const WeekMedian& w : c.weeks)
            lines << QStringLiteral("  week %1 %2 %3")
                         .arg(w.monday.toString(Qt::ISODate))
                         .arg(w.pupils)
                         .arg(w.median, 0, 'g', 17);
    }
    return lines.join(u'\n');
}

// Runs of seven pupils of two classes over twelve weeks, in a mixed order (later runs recorded
// first, as a journal hands them over late), one pupil signed in under two spellings.
inline std::vector<RunRecord> mixedRuns(int count, quint32 seed)
{
    const QStringList names{QStringLiteral("Taro"), QStringLiteral("taro"), QStringLiteral("花子"),
                            QStringLiteral("次郎"), QStringLiteral("三郎"), QStringLiteral("四郎"),
                            QStringLiteral("五郎"), QStringLiteral("六郎")};
    quint32 state = seed;
    const auto next = [&state](int below) {
        state = state * 1664525u + 1013904223u;
        return int((state >> 8) % quint32(below));
    };
    std::vector<RunRecord> runs;
    for (int i = 0; i < count; ++i) {
        RunRecord r;
        r.uid = QStringLiteral("%1-0000-4000-8000-000000000000")
                    .arg(quint32(seed * 100000u + quint32(i)), 8, 16, QChar(u'0'));
        const int who = next(names.size());
        r.user = names[who];
        r.className = who >= 6 ? QStringLiteral("2年4組") : kClass;
        r.drill = next(3) == 0 ? Drill::Word : Drill::Position;
        r.course = next(3);
        r.timeMode = next(3);
        r.ending = r.timeMode == 2 || next(4) == 0 ? RunEnding::Exit : RunEnding::Timed;
        // Whole seconds; a few runs share their start.
        r.startedAt = QDateTime(QDate(2024, 3, 18).addDays(next(84)), QTime(8 + next(10), next(4) * 15));
        r.seconds = r.timeMode == 0 ? 30 : 60;
        r.hits = 20 + next(100); // more keys than the key counts ask for, as the server checks
        r.misses = next(20);
        r.score = std::max(0, r.hits - r.misses);
        // Two runs in three with the keys' times.
        r.keysTimed = next(3) != 0;
        for (int k = 0; k < 4; ++k) {
            const auto key = static_cast<size_t>(14 + next(30));
            r.keys.targets[key] = 1 + next(4);
            r.keys.misses[key] = next(2);
            if (r.keysTimed) {
                r.keys.timedHits[key] = 1;
                r.keys.hitMs[key] = 200 + next(500);
            }
        }
        runs.push_back(r);
    }
    return runs;
}

// The same runs, some of them carrying the level (級) they passed, which the history keeps with
// them (the view shows the passes kept; it does not judge the runs again). All of the position
// and word family, ranked as the program's ladder ranks them (10級 the lowest, then 9級 ...):
// 田中 10級 on 1 April, 9級 on 5 April, 8級 on 10 April, and 7級 with the run of 1 May;
// Sato 9級 on 2 April (as "sato") and 10級, lower and later, on 9 April;
// 伊藤 10級 on 3 April; 山本 "名人", a level no ladder of the tests has; 鈴木 of 1年3組 5級.
// So in April: 田中 8級, Sato 9級, 伊藤 10級, 山本 none.
inline std::vector<RunRecord> runsWithLevels()
{
    std::vector<RunRecord> all = runs();
    const auto pass = [&all](const QString& user, const QDate& day, const QString& level) {
        for (RunRecord& run : all) {
            if (run.user == user && run.startedAt.date() == day && run.ending == RunEnding::Timed) {
                run.level = level;
                return;
            }
        }
        QFAIL("the fixture has no such run");
    };
    const QString tanaka = QStringLiteral("田中");
    pass(tanaka, QDate(2024, 4, 1), QStringLiteral("10級"));
    pass(tanaka, QDate(2024, 4, 5), QStringLiteral("9級"));
    pass(tanaka, QDate(2024, 4, 10), QStringLiteral("8級"));
    pass(tanaka, QDate(2024, 5, 1), QStringLiteral("7級"));
    pass(QStringLiteral("sato"), QDate(2024, 4, 2), QStringLiteral("9級"));
    pass(QStringLiteral("sato"), QDate(2024, 4, 9), QStringLiteral("10級"));
    pass(QStringLiteral("伊藤"), QDate(2024, 4, 3), QStringLiteral("10級"));
    pass(QStringLiteral("鈴木"), QDate(2024, 4, 8), QStringLiteral("5級"));
    // 山本's one run is unlimited, left by EXIT.
    for (RunRecord& run : all)
        if (run.user == QStringLiteral("山本"))
            run.level = QStringLiteral("名人");
    return all;
}

} // namespace ClassFixture
