/*
 * Turns a recorded problem into Japanese text for the user. text() names the file or folder and
 * appends reason(), which picks the sentence by kind and, where the system gave an errno, lets
 * that decide or refine the wording. Nothing here touches the disk: the text depends on the
 * struct's fields and, for rarer errors, on the system's own message.
 */
#include "settings/FileProblem.h"

#include <QDir>

#include <cerrno>
#include <cstring>

namespace {

QString systemReason(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("書き込む権限がありません");
    case EROFS:
        return QStringLiteral("読み取り専用のファイルシステムです");
    case ENOSPC:
        return QStringLiteral("ディスクに空きがありません");
    case EDQUOT:
        return QStringLiteral("ディスクの使用量の上限（クォータ）に達しています");
    case EFBIG:
        return QStringLiteral("ファイルがファイルシステムの上限より大きくなります");
    case EIO:
        return QStringLiteral("ディスクの読み書きでエラーが起きました");
    case ENOENT:
        return QStringLiteral("フォルダーがありません");
    case ENOTDIR:
        return QStringLiteral("フォルダーではありません");
    // strerror answers in the locale's encoding, hence fromLocal8Bit.
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

// Rounds up, so a file one byte over a 4 MB limit is shown as 5 MB and not as 4, which would seem
// to fit.
QString megabytes(qint64 bytes)
{
    return QString::number((bytes + 1024 * 1024 - 1) / (1024 * 1024));
}

} // namespace

QString FileProblem::reason() const
{
    switch (kind) {
    case Kind::None:
        return {};
    case Kind::Lock:
        // The errno stands in brackets only when there is one; zero would otherwise be worded as a
        // system error.
        return QStringLiteral("書き込みの順番を決めるロック（kibarin.lock）を取れません") +
               (systemError ? QStringLiteral("（") + systemReason(systemError) + QStringLiteral("）")
                            : QString()) +
               QStringLiteral("。ネットワーク上のフォルダーならロックが使えるか管理者に確かめてください");
    case Kind::FolderNotWritable:
        return systemError ? systemReason(systemError) : QStringLiteral("書き込む権限がありません");
    case Kind::ReadOnly:
        return QStringLiteral("読み取り専用のファイルです。書き込みを許可してください");
    case Kind::NotRegular:
        return QStringLiteral("通常のファイルではありません（フォルダー、名前付きパイプ、デバイスなど）。"
                              "取り除いてください");
    case Kind::TooLarge:
        return QStringLiteral("ファイルが大きすぎます（%1 MB、読める上限は %2 MB）。"
                              "使わないユーザーの記録を消すか、別のデータフォルダーを使ってください")
            .arg(megabytes(size), megabytes(limit));
    case Kind::OtherEncoding:
        return QStringLiteral("UTF-16（Unicode）で保存されたファイルです。壊さないよう書き込みません。"
                              "Shift_JIS（コードページ 932）で保存し直してください");
    case Kind::Unreadable:
        return QStringLiteral("読み込めません") +
               (systemError ? QStringLiteral("（") + systemReason(systemError) + QStringLiteral("）")
                            : QString());
    case Kind::WriteFailed:
        return systemError ? systemReason(systemError) : QStringLiteral("書き込めません");
    }
    // Reached only by a value outside the enum, since each kind returns above.
    return {};
}

QString FileProblem::text() const
{
    if (ok())
        return {};
    const QString label =
        kind == Kind::FolderNotWritable ? QStringLiteral("フォルダー：") : QStringLiteral("ファイル：");
    return label + QDir::toNativeSeparators(path) + QStringLiteral("\r\n理由：") + reason();
}
