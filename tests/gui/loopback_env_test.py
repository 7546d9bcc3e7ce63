"""Tests of the journey helper that keeps the client on this machine; they
need neither a display nor the client."""

import os
import re
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from loopback_env import DEFAULTS, REFUSAL, loopback_env, refusals  # noqa: E402

LOOPBACK = re.compile(r"^(?:\w+://)?(?:127(?:\.\d+){3}|localhost|\[::1\])(?::\d+)?(?:/.*)?$")


class LoopbackEnvTest(unittest.TestCase):
    def test_every_service_address_of_the_settings_gets_a_default(self):
        # The addresses the client reads (src/utils/settings.cpp), all of them.
        with open(os.path.join(HERE, "../../src/utils/settings.cpp")) as source:
            names = set(re.findall(r'"(VORLIX_[A-Z_]+)"', source.read()))
        names.discard("VORLIX_CA_FILE")  # a trust file, no address
        names.discard("VORLIX_LOG")
        self.assertEqual(names, set(DEFAULTS))

    def test_unset_and_empty_addresses_point_at_this_machine(self):
        env = loopback_env({"VORLIX_DIRECTORY_URL": "", "HOME": "/h"})
        for name in DEFAULTS:
            self.assertRegex(env[name], LOOPBACK, name)
        self.assertEqual(env["VORLIX_LOOPBACK_ONLY"], "1")
        self.assertEqual(env["HOME"], "/h")

    def test_given_addresses_are_kept(self):
        given = {"VORLIX_DIRECTORY_URL": "https://127.0.0.1:4433/directory/",
                 "VORLIX_LOOPBACK_ONLY": "0"}
        env = loopback_env(given)
        self.assertEqual(env["VORLIX_DIRECTORY_URL"], given["VORLIX_DIRECTORY_URL"])
        self.assertEqual(env["VORLIX_LOOPBACK_ONLY"], "1")
        self.assertEqual(given["VORLIX_LOOPBACK_ONLY"], "0", "the caller's copy is unchanged")

    def test_finds_the_refusals_the_client_writes(self):
        with open(os.path.join(HERE, "../../src/utils/loopback_guard.h")) as header:
            self.assertIn('kRefusalText = "%s"' % REFUSAL, header.read())
        log = ("\x1b[34mIndex:  start\x1b[0m\n"
               "\x1b[31mLoopbackGuard [ERROR]: " + REFUSAL
               + ": HTTP GET to 'vorlix.net' (VORLIX_LOOPBACK_ONLY=1)\x1b[0m\n"
               "\x1b[95mHttpController [WARNING]:  Refused: vorlix.net\x1b[0m\n")
        self.assertEqual(len(refusals(log)), 1)
        self.assertEqual(refusals("\x1b[34mIndex:  start\x1b[0m\n"), [])


if __name__ == "__main__":
    unittest.main()
