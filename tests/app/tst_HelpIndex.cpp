#include "app/HelpIndex.h"

#include "support/CoreSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

class tst_HelpIndex : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void needsAContentsPage_data();
    void needsAContentsPage();
    void missingFileGivesNothing();
    void oddFileGivesNothing_data();
    void oddFileGivesNothing();
    void search_data();
    void search();
    void latinKeywordsComeFirstInAlphabeticalOrder();
    void shippedHelpSetIsWhole();
};

namespace {

QStringList keywordsOf(const QList<HelpKeyword>& entries)
{
    QStringList words;
    for (const HelpKeyword& entry : entries)
        words.append(entry.keyword + QLatin1Char('>') + entry.page);
    return words;
}

HelpIndex searchIndex()
{
    return HelpIndex::parse(QStringLiteral("contents|c.html\n"
                                           "keyword|ユーザー登録|register.html\n"
                                           "keyword|登録単語|word.html#lists\n"
                                           "keyword|ＢＡＳＩＣ|word.html\n"
                                           "keyword|初期化|register.html#reset\n"
                                           "keyword|スコア|scores.html\n"))
        .value();
}

} // namespace

void tst_HelpIndex::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("keywords");
    QTest::newRow("comments, blanks and CR LF lines")
        << QStringLiteral("; a comment|x|y.html\r\n\r\ntitle|ヘルプ\r\ncontents|c.html\r\n"
                          "keyword|登録|register.html\r\n")
        << QStringLiteral("ヘルプ") << QStringList{QStringLiteral("登録>register.html")};
    QTest::newRow("anchor and blanks around fields")
        << QStringLiteral("contents | c.html \nkeyword | 初期化 | register.html#reset \n") << QString()
        << QStringList{QStringLiteral("初期化>register.html#reset")};
    QTest::newRow("pages outside the help folder are skipped")
        << QStringLiteral("contents|c.html\nkeyword|a|../kibarin.ini\nkeyword|b|/etc/passwd\n"
                          "keyword|c|sub/page.html\nkeyword|d|..\\x.html\nkeyword|e|C:x.html\n"
                          "keyword|f|#top\nkeyword|g|ok.html\n")
        << QString() << QStringList{QStringLiteral("g>ok.html")};
    QTest::newRow("lines of the wrong shape are skipped")
        << QStringLiteral("contents|c.html\nkeyword|only a word\nkeyword||empty.html\n"
                          "keyword|a|b.html|extra\nsomething|else\nkeyword|kept|kept.html\n")
        << QString() << QStringList{QStringLiteral("kept>kept.html")};
}

void tst_HelpIndex::parse()
{
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(QStringList, keywords);
    const std::optional<HelpIndex> index = HelpIndex::parse(text);
    QVERIFY(index.has_value());
    QCOMPARE(index->contentsPage(), QStringLiteral("c.html"));
    QCOMPARE(index->title(), title);
    QCOMPARE(keywordsOf(index->keywords()), keywords);
}

void tst_HelpIndex::needsAContentsPage_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty text") << QString();
    QTest::newRow("keywords only") << QStringLiteral("keyword|登録|register.html\n");
    QTest::newRow("contents outside the folder") << QStringLiteral("contents|../c.html\n");
}

void tst_HelpIndex::needsAContentsPage()
{
    QFETCH(QString, text);
    QVERIFY(!HelpIndex::parse(text).has_value());
}

void tst_HelpIndex::missingFileGivesNothing()
{
    QTemporaryDir dir;
    QVERIFY(!HelpIndex::load(dir.filePath(QStringLiteral("KBR.HLP"))).has_value());
    QVERIFY(!HelpIndex::load(dir.path()).has_value());
}

void tst_HelpIndex::oddFileGivesNothing_data()
{
    QTest::addColumn<TestSupport::OddFile>("kind");
    QTest::newRow("pipe") << TestSupport::OddFile::Fifo;
    QTest::newRow("link to /dev/zero") << TestSupport::OddFile::LinkToDevZero;
}

void tst_HelpIndex::oddFileGivesNothing()
{
    QFETCH(TestSupport::OddFile, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KBR.HLP"));
    QVERIFY(TestSupport::placeOddFile(path, kind));
    QVERIFY(!HelpIndex::load(path).has_value());
}

void tst_HelpIndex::search_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("found");
    const QString all[] = {QStringLiteral("ユーザー登録>register.html"),
                           QStringLiteral("登録単語>word.html#lists"), QStringLiteral("ＢＡＳＩＣ>word.html"),
                           QStringLiteral("初期化>register.html#reset"),
                           QStringLiteral("スコア>scores.html")};
    QTest::newRow("nothing typed lists the Latin keywords first, then the others in index order")
        << QString() << QStringList{all[2], all[0], all[1], all[3], all[4]};
    QTest::newRow("keywords that begin with the text come first")
        << QStringLiteral("登録") << QStringList{all[1], all[0]};
    QTest::newRow("hiragana finds katakana") << QStringLiteral("ゆーざー") << QStringList{all[0]};
    QTest::newRow("half-width katakana finds full-width") << QStringLiteral("ｽｺｱ") << QStringList{all[4]};
    QTest::newRow("half-width lower case finds full-width upper case")
        << QStringLiteral("basic") << QStringList{all[2]};
    QTest::newRow("blanks around the text do not count") << QStringLiteral(" 初期 ") << QStringList{all[3]};
    QTest::newRow("no match") << QStringLiteral("印刷") << QStringList{};
}

void tst_HelpIndex::search()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, found);
    QCOMPARE(keywordsOf(searchIndex().search(typed)), found);
}

void tst_HelpIndex::latinKeywordsComeFirstInAlphabeticalOrder()
{
    const std::optional<HelpIndex> index = HelpIndex::parse(QStringLiteral(
        "contents|c.html\nkeyword|EXIT|a.html\nkeyword|kbr.dat|a.html\nkeyword|印刷|a.html\n"
        "keyword|kibarin.ini|a.html\nkeyword|CSV|a.html\nkeyword|ＣＳＶ（クラス成績）|a.html\n"
        "keyword|EDICT|a.html\nkeyword|あ|a.html\nkeyword|PDF|a.html\nkeyword|PostgreSQL|a.html\n"));
    QVERIFY(index.has_value());
    QStringList order;
    for (const HelpKeyword& entry : index->search(QString()))
        order << entry.keyword;
    QCOMPARE(order,
             (QStringList{QStringLiteral("CSV"), QStringLiteral("ＣＳＶ（クラス成績）"),
                          QStringLiteral("EDICT"), QStringLiteral("EXIT"), QStringLiteral("kbr.dat"),
                          QStringLiteral("kibarin.ini"), QStringLiteral("PDF"), QStringLiteral("PostgreSQL"),
                          QStringLiteral("印刷"), QStringLiteral("あ")}));
}

void tst_HelpIndex::shippedHelpSetIsWhole()
{
    // Every page the help set names exists, and so does every anchor it points into.
    const QString folder = qEnvironmentVariable("KIBARIN_SOURCE_DIR") + QStringLiteral("/data/help/");
    const std::optional<HelpIndex> index = HelpIndex::load(folder + QStringLiteral("KBR.HLP"));
    QVERIFY(index.has_value());
    QVERIFY(!index->keywords().isEmpty());
    QList<HelpKeyword> targets = index->keywords();
    targets.append({QStringLiteral("contents"), index->contentsPage()});
    for (const HelpKeyword& target : targets) {
        const QString file = target.page.section(QLatin1Char('#'), 0, 0);
        const QString anchor = target.page.section(QLatin1Char('#'), 1);
        QFile page(folder + file);
        QVERIFY2(page.open(QIODevice::ReadOnly), qPrintable(target.keyword + QLatin1Char(' ') + file));
        const QString html = QString::fromUtf8(page.readAll());
        if (!anchor.isEmpty())
            QVERIFY2(html.contains(QStringLiteral("name=\"%1\"").arg(anchor)), qPrintable(target.page));
        // Links between pages lead to pages that exist.
        static const QRegularExpression link(QStringLiteral("href=\"([^\"#]+)"));
        for (auto match = link.globalMatch(html); match.hasNext();) {
            const QString linked = match.next().captured(1);
            QVERIFY2(QFile::exists(folder + linked), qPrintable(file + QStringLiteral(" -> ") + linked));
        }
    }
    // Every page can be reached: the contents link it and the index names it.
    QFile contents(folder + index->contentsPage());
    QVERIFY(contents.open(QIODevice::ReadOnly));
    const QString contentsHtml = QString::fromUtf8(contents.readAll());
    const QStringList pages = QDir(folder).entryList({QStringLiteral("*.html")}, QDir::Files);
    QVERIFY(pages.contains(QStringLiteral("classview.html")));
    for (const QString& page : pages) {
        if (page == index->contentsPage())
            continue;
        QVERIFY2(contentsHtml.contains(QStringLiteral("href=\"%1\"").arg(page)), qPrintable(page));
        QVERIFY2(
            std::any_of(index->keywords().cbegin(), index->keywords().cend(),
                        [&page](const HelpKeyword& entry) { return entry.page.section(u'#', 0, 0) == page; }),
            qPrintable(page));
    }
}

QTEST_GUILESS_MAIN(tst_HelpIndex)
#include "tst_HelpIndex.moc"
