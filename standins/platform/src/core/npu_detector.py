"""Accelerator report of this machine as the attributes of npu_info.

The stand-in knows no neural-engine tables: it reports the real processor and memory,
zero neural-engine cores, and back ends only on Apple silicon where their packages exist.
"""

import os
import platform
import sys
from importlib.util import find_spec
from pathlib import Path
from types import SimpleNamespace

from src import control


def _chip_name() -> str:
    try:
        for line in Path("/proc/cpuinfo").read_text().splitlines():
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or platform.machine() or "unknown"


def _memory_gb() -> int:
    try:
        for line in Path("/proc/meminfo").read_text().splitlines():
            if line.startswith("MemTotal:"):
                return round(int(line.split()[1]) / 1024 ** 2)  # the value is in kB
    except OSError:
        pass
    try:
        return round(os.sysconf("SC_PAGE_SIZE") * os.sysconf("SC_PHYS_PAGES") / 1024 ** 3)
    except (OSError, ValueError):
        return 0


def _detect() -> dict:
    apple = sys.platform == "darwin" and platform.machine() == "arm64"
    mlx = apple and find_spec("mlx") is not None
    coremltools = apple and find_spec("coremltools") is not None
    mps = apple and find_spec("torch") is not None
    backends = [name for name, usable in (("mlx", mlx), ("coremltools", coremltools), ("mps", mps)) if usable]
    return {
        "chip_name": _chip_name(),
        "ane_cores": 0,
        "ane_tops": 0.0,
        "cpu_cores": os.cpu_count() or 0,
        "memory_gb": _memory_gb(),
        "is_apple_silicon": apple,
        "mlx_available": mlx,
        "coremltools_available": coremltools,
        "mps_available": mps,
        "recommended_backend": backends[0] if backends else "cpu",
        "available_backends": backends,
    }


# Detected on import: the caller only reads attributes.
npu_info = SimpleNamespace(**control.call("npu_detector", [], _detect))
