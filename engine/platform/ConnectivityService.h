#pragma once
namespace engine {

// Whether the network is reachable. The local build is always online; tests may cut it.
class ConnectivityService {
public:
    virtual ~ConnectivityService() = default;
    virtual bool IsOnline() const = 0;
};

class LocalConnectivityService final : public ConnectivityService {
public:
    bool IsOnline() const override { return _online; }
    void SetOnline(bool on) { _online = on; }

private:
    bool _online = true;
};

} // namespace engine
