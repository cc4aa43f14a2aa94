// The nine word lists shipped in data/: their bytes as the word drill reads them.
#include "practice/KeyboardModel.h"

#include "support/CoreSupport.h"

#include <QByteArrayList>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kMaxWords = 651;

// Words of one line: a quoted item is one word without its quotes, otherwise commas separate
// words and empty items are skipped.
QByteArrayList wordsOfLine(const QByteArray& line)
{
    if (line.startsWith('"')) {
        return {line.mid(1, line.indexOf('"', 1) - 1)};
    }
    QByteArrayList words;
    for (const QByteArray& item : line.split(',')) {
        if (!item.isEmpty()) {
            words.append(item);
        }
    }
    return words;
}

bool onKeyboard(char byte)
{
    const char upper = (byte >= 'a' && byte <= 'z') ? char(byte - 'a' + 'A') : byte;
    return KeyboardModel::KeyLayout.contains(QChar::fromLatin1(upper));
}

} // namespace

class tst_WordListFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listIsReadableByTheDrill_data();
    void listIsReadableByTheDrill();
};

void tst_WordListFiles::listIsReadableByTheDrill_data()
{
    QTest::addColumn<QString>("fileName");
    for (const char* name : {"tkiso.dat", "tbasic.dat", "tc.dat", "tdos.dat", "tcobol.dat", "tfort.dat",
                             "tcasl.dat", "tvbasic.dat", "ttango.dat"}) {
        QTest::newRow(name) << QString::fromLatin1(name);
    }
}

void tst_WordListFiles::listIsReadableByTheDrill()
{
    QFETCH(QString, fileName);
    const QString sourceDir = qEnvironmentVariable("KIBARIN_SOURCE_DIR");
    QVERIFY2(!sourceDir.isEmpty(), "KIBARIN_SOURCE_DIR is not set");
    const QByteArray bytes = TestSupport::readFile(sourceDir + u"/data/"_s + fileName);

    QVERIFY2(!bytes.isEmpty(), "missing or empty file");
    QVERIFY2(bytes.endsWith("\r\n"), "the last line must end with CR LF");
    QByteArrayList lines = bytes.split('\n');
    lines.removeLast(); // empty rest after the final LF

    QByteArrayList words;
    for (QByteArray line : lines) {
        QVERIFY2(line.endsWith('\r'), qPrintable(u"line without CR LF: "_s + QString::fromLatin1(line)));
        line.chop(1);
        QVERIFY2(!line.contains('\r'), qPrintable(u"stray CR in: "_s + QString::fromLatin1(line)));
        QVERIFY2(!line.isEmpty(), "blank line");
        words += wordsOfLine(line);
    }

    QVERIFY(!words.isEmpty());
    QVERIFY2(words.size() <= kMaxWords, qPrintable(QString::number(words.size()) + u" words"_s));
    QSet<QByteArray> seen;
    for (const QByteArray& word : std::as_const(words)) {
        const QString shown = QString::fromLatin1(word);
        QVERIFY2(!word.isEmpty(), "empty quoted word");
        for (const char byte : word) {
            QVERIFY2(onKeyboard(byte), qPrintable(u"off the keyboard: "_s + shown));
        }
        QVERIFY2(!seen.contains(word), qPrintable(u"repeated: "_s + shown));
        seen.insert(word);
    }
}

QTEST_GUILESS_MAIN(tst_WordListFiles)
#include "tst_WordListFiles.moc"
