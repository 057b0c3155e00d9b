"""The real dunmorabar as a keyboard user and a screen reader meet it: over
AT-SPI on an X server of its own (atspi_session.py). The bar's menu opens
from the keyboard (the Menu key and Shift+F10) and its items work by their
access keys; the "find it yourself" dialog lists, under its first filter
("Executable Files"), the folders and the programs of a folder of 90
programs, and not the files that cannot be run."""

import atspi_session as at

BAR = "VexilNET Bar"
MENU = ["Always on Top", "Change Skin...", "Exit"]


class Bar(at.TestCase):
    def open_menu(self, app, key):
        mark = app.mark()
        app.key(key, window=BAR)
        menu = app.shown(role="popup menu", since=mark)
        self.assertEqual([at.name(i) for i in at.children(menu) if at.role(i) == "menu item"], MENU)
        return menu

    def test_the_menu_opens_from_the_keyboard_and_its_keys_work(self):
        app = self.session.start("dunmorabar")
        app.find(role="filler", name=BAR)
        for key in ("Menu", "shift+F10"):
            with self.subTest(key=key):
                menu = self.open_menu(app, key)
                app.key("Escape")
                at.wait_until(lambda: not at.showing(menu), "the menu stayed open after Escape")

        self.open_menu(app, "shift+F10")
        app.key("a")  # &Always on Top
        menu = self.open_menu(app, "Menu")
        on_top = next(i for i in at.children(menu) if at.name(i) == "Always on Top")
        self.assertTrue(on_top.getState().contains(at._atspi().STATE_CHECKED))
        app.key("e")  # &Exit
        at.wait_until(lambda: app.process.poll() is not None, "the bar did not end on Exit")
        self.assertEqual(app.process.returncode, 0)

    def test_finding_a_program_lists_the_folders_and_programs_of_the_folder(self):
        suite = self.scratch / "suite"
        suite.mkdir()
        programs = {f"prog{n:02d}" for n in range(1, 91)}
        for program in programs:
            (suite / program).write_text("#!/bin/sh\n")
            (suite / program).chmod(0o755)
        (suite / "readme.txt").write_text("not a program\n")
        (suite / "tools").mkdir()
        # The dialog opens in the bar's working folder.
        app = self.session.start("dunmorabar", cwd=suite)
        at.click(app.find(role="push button", name="Editor"))
        question = app.find(role="alert", name=BAR)
        at.press(app.find(role="push button", name="Yes", within=question))
        dialog = app.find(role="dialog", name="Open")
        self.assertEqual(at.name(app.find(role="combo box", name=lambda n: "Files" in n, within=dialog)),
                         "Executable Files (*)")
        files = app.find(role="tree", name="Files", within=dialog)

        def listed():
            table = files.queryTable()
            return {at.name(table.getAccessibleAt(row, 0)) for row in range(table.nRows)}

        want = programs | {"tools", ".."}
        at.wait_until(lambda: listed() == want, lambda: f"the dialog lists {sorted(listed())}")
        self.session.look("find-program")
        at.press(app.find(role="push button", name="Cancel", within=dialog))
        app.wait_gone(role="dialog", name="Open")


if __name__ == "__main__":
    at.main()
