"""The real vexilsim as a screen reader and a keyboard user meet it: over
AT-SPI on an X server of its own (atspi_session.py). The Change Display
dialog's list and size fields by their names and values, the context menu
from the Menu key and from Shift+F10, the About box's icon and layout, and
the icons of the window and its dialogs."""

import atspi_session as at

SIGN = "Vexil Q410"  # the window's title: the default display
ICON_SIZES = [16, 24, 32, 48, 64]  # the sizes the build draws a window icon in


class Simulator(at.TestCase):
    def start(self):
        app = self.session.start(
            "vexilsim", ["-class", "AtspiSim"], env={"VEXILSIM_INI": self.scratch / "vexilsim.ini"}
        )
        app.find(role="filler", name=SIGN)
        return app

    def open_menu(self, app, *keys):
        mark = app.mark()
        app.key(*keys, window=SIGN)
        return app.shown(role="popup menu", since=mark)

    def test_the_menu_opens_from_the_keyboard_at_the_client_origin(self):
        app = self.start()
        self.assertEqual(app.icon_sizes(SIGN), ICON_SIZES)
        window = app.find(role="filler", name=SIGN)
        for keys in (["Menu"], ["shift+F10"]):
            with self.subTest(keys=keys):
                menu = self.open_menu(app, *keys)
                items = [at.name(i) for i in at.children(menu) if at.role(i) == "menu item"]
                self.assertEqual(items[0], "Change Display...\tCtrl+D")
                self.assertEqual(items[-1], "About VexilSim...")
                self.assertEqual(at.extents(menu)[:2], at.extents(window)[:2])
                app.key("Escape")
                at.wait_until(lambda: not at.showing(menu), "the menu stayed open after Escape")

    def test_change_display_names_its_list_and_size_fields_and_reads_their_values(self):
        app = self.start()
        app.key("ctrl+d", window=SIGN)
        dialog = app.find(role="dialog", name="Change Display")
        self.assertEqual(app.icon_sizes("Change Display"), ICON_SIZES)
        self.session.look("change-display")
        displays = app.find(role="list", within=dialog)
        self.assertEqual(at.name(displays), "Display")
        entries = {at.name(i): i for i in at.children(displays)}

        def fields():
            spins = app.find_all(role="spin button", within=dialog)
            return [(at.name(s), at.value(s)) for s in spins]

        # The current display is selected: its size, read as the values.
        self.assertEqual(fields(), [("Columns", 120), ("Rows", 24)])
        cases = [
            ("Vexil Mono 96x16", [("Columns", 96), ("Rows", 16)]),
            ("Custom Full Matrix", [("Columns", 0), ("Rows", 0)]),
            # A character matrix counts characters and lines; its first field
            # starts empty.
            ("Custom Character Matrix", [("Chars", 0), ("Rows", 0)]),
            ("Vexil Tri 160x32", [("Columns", 160), ("Rows", 32)]),
        ]
        for display, want in cases:
            with self.subTest(display=display):
                at.click(entries[display])
                at.wait_until(lambda: fields() == want, lambda: f"{display}: the fields read {fields()}, not {want}")
        app.key("Escape")
        app.wait_gone(role="dialog", name="Change Display")

    def test_the_about_box_shows_the_icon_beside_texts_that_keep_off_its_edges(self):
        app = self.start()
        self.open_menu(app, "shift+F10")
        app.key("a")  # the access key of "&About VexilSim..."
        dialog = app.find(role="dialog", name="About VexilSim")
        self.assertEqual(app.icon_sizes("About VexilSim"), ICON_SIZES)
        self.session.look("about")
        icon = app.find(role="image", name="VexilSim icon", within=dialog)
        labels = {at.name(label): at.extents(label) for label in app.find_all(role="label", within=dialog)}
        self.assertIn("VexilSim sign simulator", labels)
        self.assertIn("Copyright \u00a9 Brenlow Devices, Inc. All rights reserved.", labels)
        # The version after its word, on one line.
        version = next(e for n, e in labels.items() if n.startswith("2."))
        word = labels["Version"]
        self.assertLess(word[0] + word[2], version[0])
        self.assertEqual(word[1] + word[3] // 2, version[1] + version[3] // 2)

        dx, dy, dw, dh = at.extents(dialog)
        ix, iy, iw, ih = at.extents(icon)
        self.assertGreaterEqual(iw, 32)
        margin = 6
        for n, (x, y, w, h) in labels.items():
            with self.subTest(label=n):
                self.assertGreaterEqual(x, ix + iw + margin, "the texts stand right of the icon")
                self.assertGreaterEqual(x - dx, margin)
                self.assertGreaterEqual(y - dy, margin)
                self.assertGreaterEqual(dx + dw - (x + w), margin)
        self.assertGreaterEqual(ix - dx, margin)
        at.press(app.find(role="push button", name="OK", within=dialog))
        app.wait_gone(role="dialog", name="About VexilSim")


if __name__ == "__main__":
    at.main()
