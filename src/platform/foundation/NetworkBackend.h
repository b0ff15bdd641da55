#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

// The engine behind the application's TCP connections and its view of the
// network's reachability (Qt Network and what it pulls in: Kerberos, the
// proxy resolver, …). It lives in a module of its own that is loaded the first
// time the application needs it, so the program starts and paints without
// those libraries. The program speaks to it through AsyncSocket and
// ReachabilityMonitor; nothing else sees this class. HTTP runs on libcurl
// (NetworkAccess), not here.
//
// The module implements these classes: they stay free of Qt's meta-object
// system and of out-of-line members, so the module needs nothing from the
// program. Every object reports through its handlers on the thread it was
// made on; a handler may destroy the object that calls it.
class NetworkBackend
{
public:
    // The module's entry points (extern "C"): its build of this interface,
    // and the backend maker.
    static constexpr int kInterfaceVersion = 2;
    using Factory = NetworkBackend *(*)();
    static constexpr const char *kVersionSymbol = "zorvikNetworkInterfaceVersion";
    static constexpr const char *kFactorySymbol = "zorvikCreateNetworkBackend";

    // ---------------------------------------------------------------- TCP

    enum class SocketError { None, RemoteHostClosed, ConnectionRefused, HostNotFound, Timeout, Other };

    struct SocketHandlers
    {
        std::function<void()> connected;
        std::function<void()> readyRead;
        std::function<void(qint64 bytes)> bytesWritten;
        std::function<void()> errorOccurred;
        std::function<void()> disconnected;
    };

    class Socket
    {
    public:
        // Aborts the connection; no handler runs from here on.
        virtual ~Socket() = default;
        virtual void connectToHost(const QString &host, quint16 port) = 0;
        // 0: no limit.
        virtual void setReadBufferSize(qint64 bytes) = 0;
        virtual void setKeepAlive(bool on) = 0;
        virtual bool isConnected() const = 0;
        // -1 while there is none.
        virtual qintptr descriptor() const = 0;
        virtual qint64 bytesAvailable() const = 0;
        virtual QByteArray read(qint64 maxBytes) = 0;
        virtual void write(const QByteArray &data) = 0;
        virtual bool waitForBytesWritten(int ms) = 0;
        virtual SocketError error() const = 0;
        virtual QString errorString() const = 0;
    };

    // ---------------------------------------------------------------- reachability

    enum class Reachability { Unknown, Disconnected, Cellular, Other };

    // ----------------------------------------------------------------

    virtual ~NetworkBackend() = default;
    virtual Socket *createSocket(const SocketHandlers &handlers) = 0;
    // Starts watching the system's network (once); false when it can't.
    // changed runs on the main thread at every change.
    virtual bool watchReachability(const std::function<void()> &changed) = 0;
    virtual Reachability reachability() const = 0;

    // The backend, the module loaded on the first call; nullptr when it
    // cannot be loaded (then nothing reaches the network). Main thread.
    static NetworkBackend *shared();
    // Whether shared() has loaded it already.
    static bool isLoaded();
};
