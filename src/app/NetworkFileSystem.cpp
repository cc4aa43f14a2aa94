/*
 * Decides from the statfs magic number whether a folder lies on a network file system, and words
 * the warning for a history kept there. of() asks for the number; only for FUSE, where one number
 * covers local and remote mounts alike, does it also look up the mount's type in
 * /proc/self/mounts. nameOf() turns the two into a name. A failure on the way gives an empty
 * string, the same answer as for a local folder.
 */
#include "app/NetworkFileSystem.h"

#include "settings/FileReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/vfs.h>

namespace NetworkFileSystem {

namespace {

struct Known
{
    qint64 magic;
    const char* name;
};

// The magic numbers of the network file systems, as statfs reports them in f_type.
constexpr Known kNetworkMagics[] = {
    {0x6969, "NFS"},       {0x517B, "SMB/CIFS"}, {0xFF534D42, "SMB/CIFS"}, {0xFE534D42, "SMB2/SMB3"},
    {0x564C, "NCP"},       {0x73757245, "Coda"}, {0x5346414F, "AFS"},      {0x6B414653, "AFS"},
    {0x01021997, "9P"},    {0x00C36400, "Ceph"}, {0x0BD00BD0, "Lustre"},   {0x01161970, "GFS2"},
    {0x7461636F, "OCFS2"},
};

constexpr qint64 kFuseMagic = 0x65735546;

// FUSE file systems that reach another computer.
constexpr const char* kNetworkFuseTypes[] = {"sshfs",  "rclone",    "s3fs",      "gcsfuse",  "curlftpfs",
                                             "davfs",  "davfs2",    "glusterfs", "smbnetfs", "afpfs",
                                             "cephfs", "ceph-fuse", "nfs",       "goofys",   "blobfuse"};

// The mount point field of /proc/self/mounts, its blanks written as octal escapes.
QString unescaped(const QByteArray& field)
{
    QByteArray result;
    for (qsizetype i = 0; i < field.size(); ++i) {
        // Three characters must follow the backslash: "\040" is read as octal 40, which is 32, a
        // blank. A sequence that does not parse as octal is kept as it stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                result += static_cast<char>(code);
                i += 3;
                continue;
            }
        }
        result += field[i];
    }
    // Decoded only once the bytes are joined, since one character of a name can span several
    // bytes.
    return QFile::decodeName(result);
}

// The type of the mount that holds the folder: the mount point that is the longest leading part
// of its path.
QString mountTypeOf(const QString& folder)
{
    const FileReader::Result mounts = FileReader::read(QStringLiteral("/proc/self/mounts"), 4 * 1024 * 1024);
    if (!mounts.ok())
        return {};
    // Symbolic links are resolved first, because the mount table lists real paths and the
    // comparison below is by text.
    const QString path = QDir::cleanPath(QFileInfo(folder).canonicalFilePath());
    QString best;
    QString type;
    for (const QByteArray& line : mounts.bytes.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 3)
            continue;
        const QString point = unescaped(fields[1]);
        // The added '/' keeps /mnt/a from claiming /mnt/ab. The root is tested apart, since adding
        // '/' to it would give "//", which no clean path starts with.
        const bool holds = point == u'/' || path == point || path.startsWith(point + u'/');
        // With >= the later of two lines for the same mount point wins, as a later mount covers
        // the earlier one.
        if (holds && point.size() >= best.size()) {
            best = point;
            type = QString::fromLatin1(fields[2]);
        }
    }
    return type;
}

} // namespace

QString nameOf(qint64 magic, const QString& fuseType)
{
    for (const Known& known : kNetworkMagics) {
        if (known.magic == magic)
            return QString::fromLatin1(known.name);
    }
    if (magic != kFuseMagic)
        return {};
    // "fuse.sshfs" is compared as "sshfs"; a type without the prefix is compared whole. A type not
    // in the list, or an empty one, counts as local.
    const QString subtype = fuseType.startsWith(QLatin1String("fuse.")) ? fuseType.mid(5) : fuseType;
    for (const char* type : kNetworkFuseTypes) {
        if (subtype == QLatin1String(type))
            return subtype;
    }
    return {};
}

QString of(const QString& folder)
{
    struct statfs info
    {
    };
    if (folder.isEmpty() || ::statfs(QFile::encodeName(folder).constData(), &info) != 0)
        return {};
    // f_type is signed on many platforms, so where it has 32 bits 0xFF534D42 would come out
    // negative and miss the table. Masking to the low 32 bits gives the positive value the table
    // holds.
    const auto magic = static_cast<qint64>(static_cast<unsigned long>(info.f_type) & 0xFFFFFFFFUL);
    return nameOf(magic, magic == kFuseMagic ? mountTypeOf(folder) : QString());
}

QString historyWarning(const QString& folder, const Probe& probe)
{
    // An empty probe is allowed and means no warning.
    const QString fileSystem = probe ? probe(folder) : QString();
    if (fileSystem.isEmpty())
        return {};
    const QString crLf = QStringLiteral("\r\n");
    return QStringLiteral("データを保存するフォルダーはネットワーク上のファイルシステム（") + fileSystem +
           QStringLiteral("）にあります。") + crLf + QStringLiteral("フォルダー：") +
           QDir::toNativeSeparators(folder) + crLf + crLf +
           QStringLiteral("練習の履歴（SQLite のファイル）は、ネットワーク上では複数の PC から書き込むと"
                          "壊れることがあります。より安全なのは次のどちらかです。") +
           crLf + QStringLiteral("・教室で共有するなら、履歴をサーバー（PostgreSQL）に置く（--history-db）") +
           crLf +
           QStringLiteral("・一台で使うなら、データフォルダーをこの PC のディスクに置く（--data-dir）") +
           crLf + crLf +
           QStringLiteral("履歴はこのまま今のフォルダーに記録します。データを移すことはしません。");
}

} // namespace NetworkFileSystem
