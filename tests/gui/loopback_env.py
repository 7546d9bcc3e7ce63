"""Keeps the programs that the GUI journeys and the benchmarks start on this
machine: the client's loopback guard is switched on (VORLIX_LOOPBACK_ONLY=1),
every service address that is not given points at a closed loopback port, and
the guard's refusals are found in the client's log."""

CLOSED_URL = "https://127.0.0.1:9/"
DEFAULTS = {
    "VORLIX_DIRECTORY_URL": CLOSED_URL,
    "VORLIX_UPDATE_URL": CLOSED_URL,
    "VORLIX_KEY_MANAGER_URL": CLOSED_URL,
    "VORLIX_MESSAGING_HOST": "127.0.0.1:9",
    "VORLIX_MESSAGING_PROBE_HOST": "127.0.0.1",
}
# What the guard writes for every refusal (loopback::kRefusalText).
REFUSAL = "refused outside this machine"


def loopback_env(env):
    """A copy of env with the guard on and every service address that env
    leaves unset or empty (an empty directory address means the built-in
    one) at a closed loopback port."""
    result = dict(env)
    for name, value in DEFAULTS.items():
        if not result.get(name):
            result[name] = value
    result["VORLIX_LOOPBACK_ONLY"] = "1"
    return result


def refusals(log_text):
    """The log lines in which the guard refused an address."""
    return [line for line in log_text.splitlines() if REFUSAL in line]


if __name__ == "__main__":
    # For shell scripts: `eval "$(python3 loopback_env.py)"` exports the
    # guard and the loopback defaults into the calling shell.
    import os
    import shlex

    for name, value in sorted(loopback_env(os.environ).items()):
        if name in DEFAULTS or name == "VORLIX_LOOPBACK_ONLY":
            print("export %s=%s" % (name, shlex.quote(value)))
