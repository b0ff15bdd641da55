#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class JNFirstSquareProperties;

// The square's feed request: GET "/index/allData" of the community API, a
// JSON object served as "text/html" (another content type is refused).
class JNFirstSquareJSON
{
public:
    // model is null exactly when the request failed; error then says why.
    using Block = std::function<void(std::shared_ptr<JNFirstSquareProperties> model, const QString &error)>;

    // Returns at once. The block runs once on the main thread, not at all once
    // context is gone. A reply that is not a JSON object counts as a failure.
    static void loadDataWithBlock(QObject *context, Block block);
    static QString feedPath() { return QStringLiteral("/index/allData"); }
};
