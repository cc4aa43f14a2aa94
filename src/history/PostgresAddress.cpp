/*
 * Turns the text of a server address into its separate parts and builds three texts from them: a
 * URI, a short label and an option string for the driver. parse() is strict: it returns either a
 * filled address or, through refused(), a default one with a problem text, so a half-read address
 * does not get out. An unset part stays empty or 0 and is left out of the URI and the options,
 * which leaves the choice to libpq.
 */
#include "history/PostgresAddress.h"

#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

namespace {

// The accepted spellings, compared with case: "Require" is refused. The refusal message lists them
// in this order.
const QStringList kSslModes{QStringLiteral("disable"),   QStringLiteral("allow"),
                            QStringLiteral("prefer"),    QStringLiteral("require"),
                            QStringLiteral("verify-ca"), QStringLiteral("verify-full")};

// Starts from a fresh result, so parts already read by parse() are discarded along with the bad
// text.
PostgresAddressParse refused(const QString& problem)
{
    PostgresAddressParse result;
    result.problem = problem;
    return result;
}

// A libpq option value in single quotes, so that blanks and quotes in it stay in it.
QString quoted(const QString& value)
{
    // Backslashes are doubled before the quotes are escaped; the other way round, the backslash
    // added for a quote would be doubled as well and the quote would end the value. For example,
    // a'b becomes 'a\'b'.
    QString text = value;
    text.replace(u'\\', QStringLiteral("\\\\"));
    text.replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + text + u'\'';
}

} // namespace

bool PostgresAddress::isEmpty() const
{
    return host.isEmpty() && port == 0 && database.isEmpty() && user.isEmpty() && sslMode.isEmpty() &&
           service.isEmpty();
}

// Names are percent-encoded, so a character such as @ or / inside one is not taken for a
// separator.
QString PostgresAddress::toUri() const
{
    const auto encoded = [](const QString& part) {
        return QString::fromLatin1(QUrl::toPercentEncoding(part));
    };
    QString text = QStringLiteral("postgresql://");
    QStringList query;
    if (!user.isEmpty()) {
        if (host.isEmpty())
            query.append(QStringLiteral("user=") + encoded(user));
        else
            text += encoded(user) + u'@';
    }
    // A colon in the host means an IPv6 address, which needs brackets to keep its colons apart
    // from the one before the port: ::1 becomes [::1].
    text += host.contains(u':') ? u'[' + host + u']' : encoded(host);
    if (port > 0)
        text += u':' + QString::number(port);
    if (!database.isEmpty())
        text += u'/' + encoded(database);
    if (!sslMode.isEmpty())
        query.append(QStringLiteral("sslmode=") + encoded(sslMode));
    if (!service.isEmpty())
        query.append(QStringLiteral("service=") + encoded(service));
    if (!query.isEmpty())
        text += u'?' + query.join(u'&');
    return text;
}

// Text for people, not for parsing: nothing is encoded, and the user and SSL mode are left out.
// PostgresConnection puts it into its messages to name the server.
QString PostgresAddress::shortText() const
{
    QString text = host.isEmpty() ? QStringLiteral("(既定のサーバー)") : host;
    if (port > 0)
        text += u':' + QString::number(port);
    if (!database.isEmpty())
        text += u'/' + database;
    if (!service.isEmpty())
        text += QStringLiteral(" (service=%1)").arg(service);
    return text;
}

// The application name is added unconditionally, so the result is not empty and
// PostgresConnection::open() can append a further option with a leading semicolon. A timeout of 0
// or less adds no connect_timeout.
QString PostgresAddress::connectOptions(int connectTimeoutSeconds) const
{
    QStringList options;
    if (connectTimeoutSeconds > 0)
        options.append(QStringLiteral("connect_timeout=%1").arg(connectTimeoutSeconds));
    if (!sslMode.isEmpty())
        options.append(QStringLiteral("sslmode=") + quoted(sslMode));
    if (!service.isEmpty())
        options.append(QStringLiteral("service=") + quoted(service));
    options.append(QStringLiteral("application_name='kibarin'"));
    return options.join(u';');
}

namespace PostgresAddresses {

PostgresAddressParse parse(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(QLatin1String("postgresql://")) &&
        !trimmed.startsWith(QLatin1String("postgres://")))
        return refused(
            QStringLiteral(
                "履歴のサーバーは postgresql://サーバー名/データベース名 の形で指定してください: %1")
                .arg(trimmed));
    // QUrl cannot hold an empty host with a user or a port; libpq allows postgresql:///db.
    QString normalised = trimmed;
    const qsizetype schemeEnd = normalised.indexOf(QStringLiteral("://")) + 3;
    const bool noHost = normalised.mid(schemeEnd, 1) == QStringLiteral("/") ||
                        schemeEnd == normalised.size() || normalised.mid(schemeEnd, 1) == QStringLiteral("?");
    if (noHost)
        normalised.insert(schemeEnd, QStringLiteral("kibarin.invalid"));
    const QUrl url(normalised, QUrl::StrictMode);
    if (!url.isValid())
        return refused(QStringLiteral("履歴のサーバーの指定を読めません: %1").arg(trimmed));
    if (!url.password().isEmpty())
        return refused(QStringLiteral("パスワードは履歴のサーバーの指定に書かないでください。"
                                      "~/.pgpass か PGPASSFILE に書くか、起動したときに入力してください"));
    PostgresAddressParse result;
    PostgresAddress& address = result.address;
    if (!noHost)
        address.host = url.host(QUrl::FullyDecoded);
    address.user = url.userName(QUrl::FullyDecoded);
    if (url.port() != -1)
        address.port = url.port();
    else if (url.authority().endsWith(u':'))
        return refused(QStringLiteral("履歴のサーバーのポート番号がありません: %1").arg(trimmed));
    // Decoded before the slash test, so a%2Fb is refused just like a/b. An absent path and a lone
    // slash both leave the database empty.
    QString path = url.path(QUrl::FullyDecoded);
    if (path.startsWith(u'/'))
        path.remove(0, 1);
    if (path.contains(u'/'))
        return refused(QStringLiteral("履歴のサーバーのデータベース名に / は使えません: %1").arg(trimmed));
    address.database = path;
    const QUrlQuery query(url);
    for (const auto& [key, encodedValue] : query.queryItems(QUrl::FullyDecoded)) {
        const QString& value = encodedValue;
        if (key == QLatin1String("user")) {
            address.user = value;
        } else if (key == QLatin1String("sslmode")) {
            if (!kSslModes.contains(value))
                return refused(QStringLiteral("sslmode には %1 のどれかを指定してください: %2")
                                   .arg(kSslModes.join(QStringLiteral(", ")), value));
            address.sslMode = value;
        } else if (key == QLatin1String("service")) {
            address.service = value;
        } else if (key == QLatin1String("host")) {
            address.host = value;
        } else if (key == QLatin1String("port")) {
            bool ok = false;
            // toInt() fails on empty or non-numeric text, and the range test catches numbers that
            // are no TCP port, such as 70000.
            address.port = value.toInt(&ok);
            if (!ok || address.port <= 0 || address.port > 65535)
                return refused(QStringLiteral("履歴のサーバーのポート番号が正しくありません: %1").arg(value));
        } else if (key == QLatin1String("dbname")) {
            address.database = value;
        } else if (key == QLatin1String("password")) {
            return refused(
                QStringLiteral("パスワードは履歴のサーバーの指定に書かないでください。"
                               "~/.pgpass か PGPASSFILE に書くか、起動したときに入力してください"));
        } else {
            return refused(QStringLiteral("履歴のサーバーの指定にわからない項目があります: %1").arg(key));
        }
    }
    return result;
}

} // namespace PostgresAddresses
