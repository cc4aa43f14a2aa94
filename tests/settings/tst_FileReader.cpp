/*
 * Checks what FileReader answers for ordinary files and for paths that are something else. Each
 * row names a Place, place() creates it in a temporary folder, and read() or readTail() must then
 * give the expected status and bytes. The odd kinds matter because a plain read could hang on
 * them: opening a pipe without a writer blocks, and /dev/zero has no end. A reader that does not
 * test the kind of file first would therefore stall this test instead of failing it.
 */
#include "settings/FileReader.h"

#include "support/CoreSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using FileReader::Status;
using TestSupport::OddFile;

namespace {

// Small, so that files of exactly 100 and of 101 bytes show on which side of the limit the refusal
// starts.
constexpr qsizetype kLimit = 100;

enum class Place
{
    Regular,
    AtTheLimit,
    OneByteTooMany,
    Empty,
    Missing,
    DanglingLink,
    Folder,
    Fifo,
    LinkToFifo,
    LinkToDevZero,
    DevNull,
    Socket,
};

} // namespace

class tst_FileReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void read_data();
    void read();
    void readTail_data();
    void readTail();

private:
    // Puts the kind of file at path; the socket stays bound until cleanup.
    void place(Place kind, const QString& path);

    std::optional<QTemporaryDir> m_dir;
    // Holds -1 while no socket is open; the Socket case of place() sets it and cleanup() closes
    // it.
    int m_socket = -1;
};

void tst_FileReader::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
}

// The folder is not removed here: the next init() replaces it, which deletes the old one, and the
// last goes with the test object. Closing the socket leaves its name on disk, to be deleted with
// the folder.
void tst_FileReader::cleanup()
{
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
}

void tst_FileReader::place(Place kind, const QString& path)
{
    switch (kind) {
    case Place::Regular:
        TestSupport::writeFile(path, "abc\r\n");
        break;
    case Place::AtTheLimit:
        TestSupport::writeFile(path, QByteArray(kLimit, 'x'));
        break;
    case Place::OneByteTooMany:
        TestSupport::writeFile(path, QByteArray(kLimit + 1, 'x'));
        break;
    case Place::Empty:
        TestSupport::writeFile(path, {});
        break;
    // Nothing is created, so the path stays free.
    case Place::Missing:
        break;
    case Place::DanglingLink:
        // The target is a name that no test creates, so the link exists but leads nowhere.
        QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("nothing")), path));
        break;
    case Place::Folder:
        QVERIFY(TestSupport::placeOddFile(path, OddFile::Folder));
        break;
    case Place::Fifo:
        QVERIFY(TestSupport::placeOddFile(path, OddFile::Fifo));
        break;
    // The pipe gets a name of its own and path is just a link to it, which checks that the kind is
    // taken from the end of the link.
    case Place::LinkToFifo: {
        const QString fifo = m_dir->filePath(QStringLiteral("pipe"));
        QVERIFY(TestSupport::placeOddFile(fifo, OddFile::Fifo));
        QVERIFY(QFile::link(fifo, path));
        break;
    }
    case Place::LinkToDevZero:
        QVERIFY(TestSupport::placeOddFile(path, OddFile::LinkToDevZero));
        break;
    case Place::DevNull:
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), path));
        break;
    case Place::Socket: {
        m_socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(m_socket >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray native = QFile::encodeName(path);
        // The path must fit the fixed array of the address. Strictly smaller leaves at least one
        // byte of the zeroed array as the terminating zero.
        QVERIFY(size_t(native.size()) < sizeof address.sun_path);
        std::copy(native.begin(), native.end(), address.sun_path);
        // Binding is what creates the socket's name in the folder.
        QCOMPARE(::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        break;
    }
    }
}

void tst_FileReader::read_data()
{
    QTest::addColumn<Place>("kind");
    QTest::addColumn<Status>("status");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("regular file") << Place::Regular << Status::Ok << QByteArray("abc\r\n");
    QTest::newRow("exactly the limit") << Place::AtTheLimit << Status::Ok << QByteArray(kLimit, 'x');
    // At 101 bytes the result holds no bytes at all, not the first 100, so a caller cannot take a
    // cut file for a whole one.
    QTest::newRow("one byte over the limit") << Place::OneByteTooMany << Status::TooLarge << QByteArray();
    // An empty file is a success with no bytes; the status alone tells it from a missing one.
    QTest::newRow("empty file") << Place::Empty << Status::Ok << QByteArray();
    QTest::newRow("missing") << Place::Missing << Status::Missing << QByteArray();
    QTest::newRow("link to nothing") << Place::DanglingLink << Status::Missing << QByteArray();
    QTest::newRow("folder") << Place::Folder << Status::NotRegular << QByteArray();
    QTest::newRow("pipe without a writer") << Place::Fifo << Status::NotRegular << QByteArray();
    QTest::newRow("link to a pipe") << Place::LinkToFifo << Status::NotRegular << QByteArray();
    QTest::newRow("link to /dev/zero") << Place::LinkToDevZero << Status::NotRegular << QByteArray();
    // Reading /dev/null would end at once with no bytes, just like an empty file, so only a test
    // of its kind can give NotRegular.
    QTest::newRow("link to /dev/null") << Place::DevNull << Status::NotRegular << QByteArray();
    QTest::newRow("socket") << Place::Socket << Status::NotRegular << QByteArray();
}

void tst_FileReader::read()
{
    QFETCH(Place, kind);
    QFETCH(Status, status);
    QFETCH(QByteArray, bytes);
    const QString path = m_dir->filePath(QStringLiteral("file"));
    place(kind, path);
    const FileReader::Result result = FileReader::read(path, kLimit);
    QCOMPARE(result.status, status);
    QCOMPARE(result.bytes, bytes);
    // ok() must be true for Status::Ok and false for the other statuses in the table.
    QCOMPARE(result.ok(), status == Status::Ok);
}

void tst_FileReader::readTail_data()
{
    QTest::addColumn<Place>("kind");
    QTest::addColumn<qsizetype>("count");
    QTest::addColumn<Status>("status");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("last byte") << Place::Regular << qsizetype(1) << Status::Ok << QByteArray("\n");
    QTest::newRow("last two bytes") << Place::Regular << qsizetype(2) << Status::Ok << QByteArray("\r\n");
    // Asking for 50 bytes of a 5-byte file is no error: the whole file comes back.
    QTest::newRow("more than the file")
        << Place::Regular << qsizetype(50) << Status::Ok << QByteArray("abc\r\n");
    // readTail() is given no size limit, so the 101-byte file that read() refuses yields its last
    // 3 bytes here.
    QTest::newRow("a file of any size")
        << Place::OneByteTooMany << qsizetype(3) << Status::Ok << QByteArray("xxx");
    QTest::newRow("empty file") << Place::Empty << qsizetype(1) << Status::Ok << QByteArray();
    QTest::newRow("missing") << Place::Missing << qsizetype(1) << Status::Missing << QByteArray();
    QTest::newRow("pipe without a writer")
        << Place::Fifo << qsizetype(1) << Status::NotRegular << QByteArray();
    QTest::newRow("link to /dev/zero")
        << Place::LinkToDevZero << qsizetype(1) << Status::NotRegular << QByteArray();
    QTest::newRow("folder") << Place::Folder << qsizetype(1) << Status::NotRegular << QByteArray();
}

void tst_FileReader::readTail()
{
    QFETCH(Place, kind);
    QFETCH(qsizetype, count);
    QFETCH(Status, status);
    QFETCH(QByteArray, bytes);
    const QString path = m_dir->filePath(QStringLiteral("file"));
    place(kind, path);
    const FileReader::Result result = FileReader::readTail(path, count);
    QCOMPARE(result.status, status);
    QCOMPARE(result.bytes, bytes);
}

QTEST_GUILESS_MAIN(tst_FileReader)
#include "tst_FileReader.moc"
