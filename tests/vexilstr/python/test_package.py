"""The module as a Python package: pyproject.toml built and installed by pip
offline (the system's setuptools, no index) into a throwaway prefix laid out
as the suite's package lays it out, then imported from there by a fresh
interpreter that finds the library by the module's own search."""
import os
import shutil
import subprocess
import sys
import sysconfig
import tempfile
import unittest

SOURCE = os.environ["VEXILSTR_PYTHON_SOURCE"]
LIBRARY = os.environ["VEXILSTR_BUILT_LIBRARY"]
VERSION = os.environ["VEXIL_VERSION"]


class PackageTest(unittest.TestCase):
    def test_pip_installs_a_module_that_finds_the_library_beside_its_prefix(self):
        with tempfile.TemporaryDirectory(prefix="vexilstr-pkg-") as tmp:
            # A copy of the source, so that the build's own folders stay out of the tree.
            src = os.path.join(tmp, "src")
            os.mkdir(src)
            for name in ("pyproject.toml", "vexilstr.py"):
                shutil.copy(os.path.join(SOURCE, name), src)
            site = os.path.join(tmp, "prefix", "lib", "python3", "dist-packages")
            env = {k: v for k, v in os.environ.items() if k not in ("VEXILSTR_LIBRARY", "PYTHONPATH")}
            env.update(PIP_DISABLE_PIP_VERSION_CHECK="1", PIP_NO_CACHE_DIR="1", PIP_ROOT_USER_ACTION="ignore")
            subprocess.run([sys.executable, "-m", "pip", "install", "--quiet", "--no-build-isolation", "--no-index",
                            "--target", site, src], check=True, env=env, cwd=tmp, timeout=120)
            self.assertTrue(os.path.isfile(os.path.join(site, "vexilstr.py")))
            self.assertTrue(os.path.isdir(os.path.join(site, f"vexilstr-{VERSION}.dist-info")))

            # Where the package puts the library: <prefix>/lib/<multiarch>/vexil.
            libdir = os.path.join(tmp, "prefix", "lib", sysconfig.get_config_var("MULTIARCH"), "vexil")
            os.makedirs(libdir)
            os.symlink(LIBRARY, os.path.join(libdir, "libvexilstr.so"))
            env["PYTHONPATH"] = site
            out = subprocess.run(
                [sys.executable, "-c",
                 "import vexilstr\n"
                 "print(vexilstr.__file__)\nprint(vexilstr.library_path())\n"
                 "with vexilstr.Control(NetworkPort=50000) as c: print(c.NetworkPort)"],
                check=True, env=env, cwd=tmp, capture_output=True, text=True, timeout=60).stdout.splitlines()
            self.assertEqual(out, [os.path.join(site, "vexilstr.py"), os.path.join(libdir, "libvexilstr.so"),
                                   "50000"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
