#!/usr/bin/env python3
"""The include-direction check: which edges it calls violations, and how the exceptions list
makes it pass today and fail once an excepted include is gone."""
import importlib.util
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check_includes.py")
spec = importlib.util.spec_from_file_location("check_includes", SCRIPT)
check_includes = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check_includes)


class Rules(unittest.TestCase):
    # (includer, header, a phrase of the broken rule, or None when the edge is allowed)
    CASES = [
        ("engine/core/world.cpp", "engine/core/log.h", None),
        ("engine/core/world.cpp", "engine/flow/timers.h", "upward"),
        ("engine/flow/timers.cpp", "engine/core/world.h", None),
        ("engine/render/mesh.cpp", "engine/physics/collider.h", None),  # siblings
        ("engine/audio/audio.cpp", "engine/render/camera.h", None),
        ("engine/render/render_system.cpp", "engine/app/app.h", "upward"),
        ("engine/physics/physics.cpp", "engine/ui/ui.h", "upward"),
        ("engine/ui/g_root.cpp", "engine/app/app.h", None),
        ("engine/app/app.cpp", "engine/core/world.h", None),
        ("engine/app/app.cpp", "game/core/game_main.h", "engine never includes game/"),
        ("engine/core/log.cpp", "apps/legrace/main.h", "engine never includes apps/"),
        ("engine/net/socket.cpp", "engine/core/log.h", "has no level"),
        ("engine/core/log.cpp", "engine/net/socket.h", "has no level"),
        ("engine/render/gl_backend.cpp", "GL/glcorearb.h", None),
        ("game/core/game_mgr.cpp", "game/runner/player_move.h", "game/core includes no other"),
        ("game/core/game_mgr.cpp", "game/core/commands/command.h", None),
        ("game/core/commands/cmd.cpp", "game/screens/ui_manager.h", "game/core includes no other"),
        ("game/runner/player_move.cpp", "game/core/game_mgr.h", None),
        ("game/screens/ui_manager.cpp", "game/presentation/consts.h", None),
        ("game/runner/player_move.cpp", "engine/physics/rigidbody.h", None),
        ("game/screens/ui_tip.cpp", "SDL.h", "SDL"),
        ("game/screens/ui_tip.cpp", "SDL2/SDL.h", "SDL"),
        ("game/screens/ui_tip.cpp", "SDL_ttf.h", "SDL"),
        ("game/runner/player_view.cpp", "GL/gl.h", "OpenGL"),
        ("game/runner/player_view.cpp", "glad/glad.h", "OpenGL"),
        ("game/runner/player_view.cpp", "engine/render/gl_api.h", "OpenGL"),
        ("game/runner/player_move.cpp", "btBulletDynamicsCommon.h", "Bullet"),
        ("game/runner/player_move.cpp", "BulletCollision/btCollisionObject.h", "Bullet"),
        ("game/runner/player_move.cpp", "LinearMath/btVector3.h", "Bullet"),
        ("game/runner/player_move.cpp", "engine/physics/bullet_world.h", "Bullet"),
        ("game/runner/player_move.cpp", "glm/glm.hpp", None),
        ("game/core/game_mgr.cpp", "apps/legrace/main.h", "game never includes apps/"),
        # Between game folders: only what GAME_EDGES lists, downward.
        ("game/core/game_mgr.cpp", "game/screens/ui_reward.h", "game/core includes no other"),
        ("game/presentation/bg_ctrl.cpp", "game/screens/ui_loading.h", "game/presentation may not include game/screens"),
        ("game/presentation/bg_ctrl.cpp", "game/core/events.h", None),
        ("game/services/sdk_manager.cpp", "game/presentation/audio_manager.h", "may not include"),
        ("game/runner/player_view.cpp", "game/presentation/audio_manager.h", None),
        ("game/runner/player_move.cpp", "game/elements/acc.h", "game/runner may not include game/elements"),
        ("game/elements/runner_lookup.h", "game/runner/player_move.h", None),
        ("game/track/level_create.cpp", "game/elements/gold.h", "may not include"),  # siblings
        ("game/elements/check_point.cpp", "game/track/level_create.h", "may not include"),
        ("game/screens/ui_game.cpp", "game/track/level_create.h", None),
        ("game/screens/preview_model.cpp", "game/elements/rotate.h", None),
        ("game/screens/ui_game.cpp", "game/flow/commands/commands.h", "game/screens may not include game/flow"),
        ("game/flow/commands/load_scene_cmd.cpp", "game/screens/ui_loading.h", None),
        ("game/flow/commands/init_game_cmd.cpp", "game/boot/game_main.h", "may not include game/boot"),
        ("game/flow/commands/cmd.cpp", "game/diagnostics/autoplay_bot.h", "may not include game/diagnostics"),
        ("game/diagnostics/screen_preview.cpp", "game/flow/commands/commands.h", None),
        ("game/diagnostics/screen_preview.cpp", "game/boot/game_main.h", "may not include game/boot"),
        ("game/boot/bootstrap.cpp", "game/diagnostics/autoplay_bot.h", None),
        ("game/flow/commands/cmd.cpp", "game/flow/flow_support.h", None),
        ("game/net/socket.cpp", "game/core/log.h", "game/net has no row"),
        ("game/screens/ui_main.cpp", "game/net/socket.h", "game/net has no row"),
        # Outside engine/ and game/ nothing is judged.
        ("tests/engine/render/gl_test.cpp", "GL/gl.h", None),
        ("bench/bullet_baseline.cpp", "btBulletDynamicsCommon.h", None),
    ]

    def test_each_edge_is_judged_by_its_rule(self):
        for path, header, rule in self.CASES:
            with self.subTest(path=path, header=header):
                found = check_includes.violations(path, header)
                if rule is None:
                    self.assertEqual(found, [])
                else:
                    self.assertTrue(any(rule in f for f in found), found)


class GameEdges(unittest.TestCase):
    GAME = os.path.join(os.path.dirname(SCRIPT), "..", "game")

    def test_every_game_folder_has_a_row(self):
        folders = {d for d in os.listdir(self.GAME) if os.path.isdir(os.path.join(self.GAME, d))}
        self.assertEqual(folders, set(check_includes.GAME_EDGES))

    def test_the_table_is_a_layering(self):
        edges = check_includes.GAME_EDGES
        for folder, allowed in edges.items():
            with self.subTest(folder=folder):
                self.assertNotIn(folder, allowed)
                self.assertLessEqual(allowed, set(edges))
        self.assertEqual(edges["core"], set())
        self.assertEqual(edges["boot"], set(edges) - {"boot"})
        # No cycle: folders can be taken away one by one, each once nothing left includes it.
        left = dict(edges)
        while left:
            leaves = [f for f, allowed in left.items() if not allowed & set(left)]
            self.assertTrue(leaves, "a cycle among %s" % sorted(left))
            for f in leaves:
                del left[f]


class Tree(unittest.TestCase):
    """A small tree on disk, run through the script as ctest runs it."""

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.root = self.dir.name
        self.exceptions = os.path.join(self.root, "exceptions.txt")
        self.write("engine/core/log.h", "#pragma once\n")
        self.write("engine/flow/timers.h", "#pragma once\n")
        self.write("engine/core/world.cpp",
                   '#include "engine/core/log.h"\n'
                   '  #  include "engine/flow/timers.h"\n'
                   "/* #include \"engine/app/app.h\"\n"
                   '   #include "engine/ui/ui.h" */\n'
                   '// #include "game/core/game.h"\n')
        self.write("game/core/game.cpp", '#include "local.h"\n#include <SDL.h>\n')
        self.write("game/core/local.h", "#pragma once\n")
        self.write(self.exceptions, "")

    def tearDown(self):
        self.dir.cleanup()

    def write(self, path, text):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)

    def run_check(self):
        done = subprocess.run([sys.executable, SCRIPT, "--root", self.root, "--exceptions", self.exceptions],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        return done.returncode, done.stdout

    def test_every_violating_edge_is_printed_and_fails_the_check(self):
        code, out = self.run_check()
        self.assertEqual(code, 1)
        lines = [line for line in out.splitlines() if ": includes " in line]
        self.assertEqual(len(lines), 2, out)  # the commented-out ones do not count
        self.assertIn("engine/core/world.cpp: includes engine/flow/timers.h (", out)
        self.assertIn("game/core/game.cpp: includes SDL.h (game never includes SDL)", out)

    def test_listed_exceptions_make_it_pass(self):
        self.write(self.exceptions, "# still to fix\n"
                   "engine/core/world.cpp -> engine/flow/timers.h\n"
                   "game/core/game.cpp -> SDL.h   # the tip's font\n")
        code, out = self.run_check()
        self.assertEqual((code, out.splitlines()[-1]), (0, "check_includes: no violations (2 known ones excepted)"))

    def test_an_exception_that_no_longer_occurs_fails(self):
        self.write(self.exceptions, "engine/core/world.cpp -> engine/flow/timers.h\n"
                   "game/core/game.cpp -> SDL.h\n"
                   "engine/core/world.cpp -> engine/flow/tweens.h\n")
        code, out = self.run_check()
        self.assertEqual(code, 1)
        self.assertIn("engine/core/world.cpp -> engine/flow/tweens.h no longer breaks a rule", out)

    def test_an_allowed_edge_in_the_list_is_stale_too(self):
        self.write(self.exceptions, "engine/core/world.cpp -> engine/flow/timers.h\n"
                   "game/core/game.cpp -> SDL.h\n"
                   "engine/core/world.cpp -> engine/core/log.h\n")
        code, out = self.run_check()
        self.assertEqual(code, 1)
        self.assertIn("engine/core/world.cpp -> engine/core/log.h no longer breaks a rule", out)

    def test_a_malformed_line_fails(self):
        self.write(self.exceptions, "engine/core/world.cpp engine/flow/timers.h\n")
        code, out = self.run_check()
        self.assertEqual(code, 1)
        self.assertIn("expected `file -> header`", out)

    def test_an_edge_up_between_game_folders_fails(self):
        self.write("game/presentation/bg.cpp", '#include "game/screens/loading.h"\n#include "game/core/local.h"\n')
        self.write("game/screens/loading.h", "#pragma once\n")
        code, out = self.run_check()
        self.assertEqual(code, 1)
        self.assertIn("game/presentation/bg.cpp: includes game/screens/loading.h "
                      "(game/presentation may not include game/screens (GAME_EDGES))", out)
        self.assertNotIn("game/core/local.h (", out)

    def test_a_header_beside_its_includer_is_judged_by_its_full_name(self):
        self.write("game/core/game.cpp", '#include "../runner/run.h"\n')
        self.write("game/runner/run.h", "#pragma once\n")
        code, out = self.run_check()
        self.assertIn("game/core/game.cpp: includes game/runner/run.h (game/core includes no other", out)


if __name__ == "__main__":
    unittest.main()
