"""The real program in a real X server: clicks, keys and the files it writes."""

import os
import unittest

import harness
from harness import golden

PROGRAM = os.environ["TARNWICK_PROGRAM"]


class ProgramTest(harness.SameBytes, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = harness.XServer()

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def setUp(self):
        self.folder = harness.ProgramFolder(PROGRAM)
        self.run_ = harness.Run(self.server, self.folder)
        self.addCleanup(self.folder.remove)
        self.addCleanup(self.run_.kill)

    def test_clicks_and_picks_then_write_macro(self):
        run = self.run_
        run.wait_for_window()
        harness.click_and_pick(run)
        run.key("ctrl+w")
        run.answer_message()
        self.assertEqual(run.wait(), 0, run.output)
        self.assertSameBytes(golden("clicked_and_picked.bas"), self.folder.read("MySettings.bas"))
        self.assertEqual(self.folder.read("MySettings.dat"), self.folder.read("MySettings.bas"))

    def test_exit_no_save_writes_nothing(self):
        run = self.run_
        run.wait_for_window()
        run.key("ctrl+x")
        run.answer_message()
        self.assertEqual(run.wait(), 0, run.output)
        self.assertEqual(self.folder.read("MySettings.dat"), b"")
        self.assertFalse(os.path.exists(self.folder.file("MySettings.bas")))

    def test_close_box_writes_nothing(self):
        run = self.run_
        window = run.wait_for_window()
        self.server.close_window(window)
        self.assertEqual(run.wait(), 0, run.output)
        self.assertFalse(self.server.has_window("Tarnwick"))
        self.assertEqual(self.folder.read("MySettings.dat"), b"")
        self.assertFalse(os.path.exists(self.folder.file("MySettings.bas")))

    def save_as(self, path):
        """Ctrl+S, then the path typed into the Save dialog's name field."""
        run = self.run_
        run.key("ctrl+s")
        dialog = self.server.find_window("Save As", run=run)
        run.focus(dialog)
        run.key("ctrl+a")
        run.type(path)
        run.key("Return")

    def test_save_as_a_typed_name_without_extension(self):
        run = self.run_
        run.wait_for_window()
        target = self.folder.file("chosen")
        self.save_as(target)
        run.answer_message()
        self.assertEqual(run.wait(), 0, run.output)
        self.assertSameBytes(golden("initial.bas"), self.folder.read("chosen"))
        self.assertFalse(os.path.exists(self.folder.file("MySettings.bas")))

    def test_save_as_onto_an_existing_file_answered_no_keeps_it(self):
        run = self.run_
        run.wait_for_window()
        target = self.folder.file("old.bas")
        with open(target, "wb") as f:
            f.write(b"old")
        self.save_as(target)
        run.answer_message("n")  # "Replace existing file?" No
        run.focus(run.window)
        run.key("ctrl+x")
        run.answer_message()
        self.assertEqual(run.wait(), 0, run.output)
        self.assertEqual(self.folder.read("old.bas"), b"old")
        self.assertEqual(self.folder.read("MySettings.dat"), b"")

    def test_high_dpi_scales_the_whole_window(self):
        self.run_.kill()
        for scale in (1.5, 2):
            folder = harness.ProgramFolder(PROGRAM)
            self.addCleanup(folder.remove)
            run = harness.Run(self.server, folder, env={"QT_SCALE_FACTOR": str(scale)})
            self.addCleanup(run.kill)
            run.wait_for_window()
            width, height = run.size()
            self.assertAlmostEqual(width, 375 * scale, delta=1)
            self.assertGreater(height, 364 * scale)
            shots = os.environ.get("TARNWICK_SCREENSHOTS")
            if shots:
                self.server.screenshot(run.window, os.path.join(shots, "window-%s.png" % scale))
            run.key("ctrl+x")
            run.answer_message()
            self.assertEqual(run.wait(), 0, run.output)


if __name__ == "__main__":
    unittest.main(verbosity=2)
