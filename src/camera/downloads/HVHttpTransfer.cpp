#include "HVHttpTransfer.h"

#include "Localization.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>

namespace {
constexpr qint64 kReadBuffer = 1 << 20; // keeps memory flat whatever the file size
}

HVHttpTransfer::HVHttpTransfer(QNetworkAccessManager *network, const QUrl &url, const QString &filePath, qint64 offset,
                               QObject *parent)
    : QObject(parent), m_network(network), m_url(url), m_file(filePath), m_offset(qMax<qint64>(0, offset))
{
}

HVHttpTransfer::~HVHttpTransfer()
{
    stop();
}

void HVHttpTransfer::start()
{
    if (m_running)
        return;
    m_running = true;
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        const QString error = m_file.errorString();
        QTimer::singleShot(0, this, [this, error] { fail(error); });
        return;
    }
    // The file may have changed since the caller measured it.
    if (m_file.size() != m_offset)
        m_offset = m_file.size();

    QNetworkRequest request;
    if (requestFor) {
        request = requestFor(m_url, m_offset);
    } else {
        request.setUrl(m_url);
        request.setRawHeader("Range", QByteArray("bytes=") + QByteArray::number(m_offset) + '-');
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setTransferTimeout(m_timeoutMs);
    }
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    m_reply = m_network->get(request);
    m_reply->setReadBufferSize(kReadBuffer);
    connect(m_reply, &QNetworkReply::readyRead, this, &HVHttpTransfer::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &HVHttpTransfer::onFinished);
}

void HVHttpTransfer::pause()
{
    stop();
}

void HVHttpTransfer::stop()
{
    m_running = false;
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort(); // closes the connection at once
        reply->deleteLater();
    }
    if (m_file.isOpen()) {
        m_file.flush();
        m_file.close();
    }
}

void HVHttpTransfer::fail(const QString &error)
{
    if (!m_running)
        return;
    stop();
    if (onFailure)
        onFailure(error);
}

// Decides, before the first byte is written, whether the body belongs in the file
// and where: a 206 must start exactly where the file ends, a 200 replaces it.
bool HVHttpTransfer::checkReply()
{
    if (m_checked)
        return true;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299)
        return false; // reported when the reply finishes
    m_checked = true;

    qint64 rangeTotal = -1;
    if (status == 206) {
        static const QRegularExpression re(QStringLiteral("^bytes\\s+(\\d+)-(\\d+)/(\\d+|\\*)$"));
        // A repeated header arrives joined by ", "; every copy must say the same.
        const QStringList values = QString::fromLatin1(m_reply->rawHeader("Content-Range")).split(QLatin1Char(','));
        const QString first = values.first().trimmed();
        bool same = true;
        for (const QString &v : values)
            same = same && v.trimmed() == first;
        const auto match = re.match(first);
        if (!same || !match.hasMatch() || match.captured(1).toLongLong() != m_offset) {
            fail(localized("download_wrong_range"));
            return false;
        }
        if (match.captured(3) != QLatin1String("*"))
            rangeTotal = match.captured(3).toLongLong();
    } else if (m_offset > 0) {
        // The server sent the whole file: start it again rather than append it
        // after the part already on disk.
        if (!m_file.resize(0)) {
            fail(m_file.errorString());
            return false;
        }
        m_file.seek(0);
        m_offset = 0;
        if (onRestartFromZero)
            onRestartFromZero();
    }
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() >= 0)
        m_announced = length.toLongLong();
    else if (rangeTotal >= 0)
        m_announced = rangeTotal - m_offset;
    return true;
}

bool HVHttpTransfer::writeAvailable()
{
    const qint64 available = m_reply->bytesAvailable();
    if (available <= 0)
        return true;
    const QByteArray data = m_reply->read(available);
    if (m_file.write(data) != data.size()) {
        fail(m_file.errorString());
        return false;
    }
    m_read += data.size();
    if (onProgress)
        onProgress(data.size(), m_read, m_announced);
    return m_running;
}

void HVHttpTransfer::onReadyRead()
{
    if (!m_running || !m_reply)
        return;
    if (!checkReply())
        return;
    writeAvailable();
}

void HVHttpTransfer::onFinished()
{
    if (!m_running || !m_reply)
        return;
    QNetworkReply *reply = m_reply;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError) {
        fail(reply->errorString());
        return;
    }
    if (status < 200 || status > 299) {
        fail(localized("download_http_error").arg(status));
        return;
    }
    if (!checkReply() || !writeAvailable())
        return;
    if (m_announced >= 0 && m_read < m_announced) {
        fail(localized("download_incomplete"));
        return;
    }
    if (!m_file.flush()) {
        fail(m_file.errorString());
        return;
    }
    m_running = false;
    m_reply = nullptr;
    reply->deleteLater();
    m_file.close();
    if (onSuccess)
        onSuccess();
}
