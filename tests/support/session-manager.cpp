// An X11 session manager of one client, for tests: it asks the client to save itself as a desktop does when
// the user logs out, grants every interaction the client asks for, and prints what the client answers, one
// line each, as it comes. Like a desktop's session manager, it tells the client that the shutdown is
// cancelled when the client cancels it, and tells it to die once it has saved itself for a shutdown.
// Usage: session-manager
// Prints "SESSION_MANAGER=..." first, the address the client is started with; listens only on the local
// socket, and takes any local client without ICE's cookies. Then reads commands from stdin, one a line:
//   shutdown   SaveYourself(SmSaveBoth, shutdown, SmInteractStyleAny, not fast), a user's logout
// and prints these lines:
//   registered              the client registered; its first local save, which a new client gets, is done
//   interact-request        the client asks to interact with the user
//   interact-granted        it may (sent as soon as it asks)
//   interact-done cancel    it is done and the user cancelled the shutdown (then: shutdown-cancelled)
//   interact-done continue  it is done and the shutdown goes on
//   save-yourself-done success|failure
//   die                     the shutdown went through and the client is told to die
//   closed                  the client closed its connection
// Ends when stdin ends, the client closed its connection, or on SIGTERM.
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

// Not in libICE's headers, but exported; session managers call it so that nothing but the local socket
// listens, where every local user's client would otherwise be taken without a cookie over TCP as well.
extern "C" int _IceTransNoListen(const char* protocol);

namespace {

SmsConn client = nullptr;
bool firstSave = true;
bool shuttingDown = false;
bool cancelled = false;
bool closed = false;
volatile sig_atomic_t ended = 0;

void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// ICE names a peer by its transport and host: "local/" and "unix/" are this machine's Unix sockets, the
// only ones listened on.
Bool localOnly(char* hostName) {
    if (hostName && (std::strncmp(hostName, "local/", 6) == 0 || std::strncmp(hostName, "unix/", 5) == 0))
        return True;
    std::fprintf(stderr, "session-manager: refused %s\n", hostName ? hostName : "a peer without a name");
    return False;
}

Status registerClient(SmsConn conn, SmPointer, char* previousId) {
    char* id = SmsGenerateClientID(conn);
    const Status status = SmsRegisterClientReply(conn, id);
    std::free(id);
    std::free(previousId);
    // A client that registers anew is asked for a local save of its state at once.
    SmsSaveYourself(conn, SmSaveLocal, False, SmInteractStyleNone, False);
    return status;
}

void interactRequest(SmsConn conn, SmPointer, int) {
    say("interact-request");
    SmsInteract(conn);
    say("interact-granted");
}

void interactDone(SmsConn conn, SmPointer, Bool cancelShutdown) {
    say(cancelShutdown ? "interact-done cancel" : "interact-done continue");
    if (cancelShutdown && shuttingDown) {
        cancelled = true;
        SmsShutdownCancelled(conn);
        say("shutdown-cancelled");
    }
}

void saveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}

void saveYourselfPhase2Request(SmsConn conn, SmPointer) { SmsSaveYourselfPhase2(conn); }

void saveYourselfDone(SmsConn conn, SmPointer, Bool success) {
    if (firstSave) {
        firstSave = false;
        SmsSaveComplete(conn);
        say("registered");
        return;
    }
    say(success ? "save-yourself-done success" : "save-yourself-done failure");
    if (!shuttingDown) {
        SmsSaveComplete(conn);
    } else if (!cancelled) {
        SmsDie(conn);
        say("die");
    }
    shuttingDown = false;
    cancelled = false;
}

// Called when the client says goodbye and when its connection breaks, as a client that ends may not say it.
void forgetClient() {
    IceConn ice = SmsGetIceConnection(client);
    SmsCleanUp(client);
    IceSetShutdownNegotiation(ice, False);
    IceCloseConnection(ice);
    client = nullptr;
    closed = true;
    say("closed");
}

void closeConnection(SmsConn, SmPointer, int count, char** reasons) {
    SmFreeReasons(count, reasons);
    forgetClient();
}

void setProperties(SmsConn, SmPointer, int count, SmProp** properties) {
    for (int i = 0; i < count; ++i)
        SmFreeProperty(properties[i]);
    std::free(properties);
}

void deleteProperties(SmsConn, SmPointer, int count, char** names) {
    for (int i = 0; i < count; ++i)
        std::free(names[i]);
    std::free(names);
}

// The client's properties are not kept, so a client that asks for them gets none.
void getProperties(SmsConn conn, SmPointer) { SmsReturnProperties(conn, 0, nullptr); }

Status newClient(SmsConn conn, SmPointer, unsigned long* mask, SmsCallbacks* callbacks, char** failure) {
    if (client) {
        *failure = strdup("this session manager takes one client");
        return 0;
    }
    client = conn;
    *callbacks = {};
    callbacks->register_client.callback = registerClient;
    callbacks->interact_request.callback = interactRequest;
    callbacks->interact_done.callback = interactDone;
    callbacks->save_yourself_request.callback = saveYourselfRequest;
    callbacks->save_yourself_phase2_request.callback = saveYourselfPhase2Request;
    callbacks->save_yourself_done.callback = saveYourselfDone;
    callbacks->close_connection.callback = closeConnection;
    callbacks->set_properties.callback = setProperties;
    callbacks->delete_properties.callback = deleteProperties;
    callbacks->get_properties.callback = getProperties;
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
            SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
            SmsGetPropertiesProcMask;
    return 1;
}

void command(const std::string& line) {
    if (line == "shutdown" && client) {
        shuttingDown = true;
        SmsSaveYourself(client, SmSaveBoth, True, SmInteractStyleAny, False);
    } else {
        std::fprintf(stderr, "session-manager: no such command, or no client: %s\n", line.c_str());
    }
}

} // namespace

int main() {
    // Ended by a signal, it still leaves through the end of main, which removes its socket.
    struct sigaction ending = {};
    ending.sa_handler = [](int) {
        ended = 1;
    };
    sigaction(SIGTERM, &ending, nullptr);
    sigaction(SIGINT, &ending, nullptr);
    // ICE's own handler of a broken connection ends the process; a client that ends breaks its own.
    IceSetIOErrorHandler([](IceConn) {});
    char error[256] = "";
    if (!SmsInitialize("Mensurio tests", "1.0", newClient, nullptr, localOnly, sizeof error, error)) {
        std::fprintf(stderr, "session-manager: %s\n", error);
        return 1;
    }
    _IceTransNoListen("tcp");
    int count = 0;
    IceListenObj* listeners = nullptr;
    if (!IceListenForConnections(&count, &listeners, sizeof error, error)) {
        std::fprintf(stderr, "session-manager: %s\n", error);
        return 1;
    }
    for (int i = 0; i < count; ++i)
        IceSetHostBasedAuthProc(listeners[i], localOnly);
    char* address = IceComposeNetworkIdList(count, listeners);
    std::printf("SESSION_MANAGER=%s\n", address);
    std::fflush(stdout);
    std::free(address);

    std::vector<IceConn> connections;
    std::string input;
    while (!closed && !ended) {
        std::vector<pollfd> fds {{STDIN_FILENO, POLLIN, 0}};
        for (int i = 0; i < count; ++i)
            fds.push_back({IceGetListenConnectionNumber(listeners[i]), POLLIN, 0});
        for (IceConn connection : connections)
            fds.push_back({IceConnectionNumber(connection), POLLIN, 0});
        if (poll(fds.data(), fds.size(), -1) < 0)
            continue;
        if (fds[0].revents) {
            char buffer[256];
            const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
            if (got <= 0)
                break;
            input.append(buffer, size_t(got));
            for (size_t end; (end = input.find('\n')) != std::string::npos; input.erase(0, end + 1))
                command(input.substr(0, end));
        }
        for (int i = 0; i < count; ++i) {
            if (!fds[1 + i].revents)
                continue;
            IceAcceptStatus status;
            if (IceConn connection = IceAcceptConnection(listeners[i], &status))
                connections.push_back(connection);
        }
        // A connection closed while its messages were processed is gone once IceProcessMessages returns.
        std::vector<IceConn> open;
        for (size_t i = 0; i < connections.size(); ++i) {
            IceConn connection = connections[i];
            const IceProcessMessagesStatus status = fds[1 + count + i].revents
                                                        ? IceProcessMessages(connection, nullptr, nullptr)
                                                        : IceProcessMessagesSuccess;
            if (status == IceProcessMessagesSuccess) {
                open.push_back(connection);
            } else if (status == IceProcessMessagesIOError) {
                if (client && SmsGetIceConnection(client) == connection) {
                    forgetClient();
                } else {
                    IceSetShutdownNegotiation(connection, False);
                    IceCloseConnection(connection);
                }
            }
        }
        connections = open;
    }
    IceFreeListenObjs(count, listeners);
    return 0;
}
