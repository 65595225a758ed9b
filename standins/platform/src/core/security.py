"""Supply-chain security scanner: secrets in files, known-vulnerable pinned packages, a mock AWS check,
the report security_reports/latest_report.json, and the patches that fix what it found."""

import json
import os
import re
from pathlib import Path

# Relative to the working directory, which the desktop app sets to the platform root.
REPORT_PATH = Path("security_reports") / "latest_report.json"
SEVERITIES = ("CRITICAL", "HIGH", "MEDIUM", "LOW", "INFO")
PENALTY = {"CRITICAL": 25, "HIGH": 15, "MEDIUM": 5, "LOW": 2, "INFO": 0}
SKIPPED_DIRS = {".git", "venv", ".venv", "node_modules", "__pycache__", "security_reports"}
REDACTED = "***"  # too short for any pattern, so a patched file scans clean

# (pattern name, severity, expression); the group "secret" is what a patch redacts.
SECRET_PATTERNS = (
    ("AWS Access Key", "CRITICAL", re.compile(r"(?P<secret>AKIA[0-9A-Z]{16})")),
    ("Private Key", "CRITICAL", re.compile(r"(?P<secret>-----BEGIN (?:[A-Z]+ )?PRIVATE KEY-----)")),
    ("GitHub Token", "HIGH", re.compile(r"(?P<secret>ghp_[0-9A-Za-z]{36})")),
    ("Generic API Key", "MEDIUM",
     re.compile(r"(?i)(?:api[_-]?key|secret|token|password)\s*[:=]\s*[\"'](?P<secret>[^\"'\s]{8,})[\"']")),
)

# package -> (fixed version, advisory id, severity, summary)
ADVISORIES = {
    "requests": ((2, 31, 0), "CVE-2023-32681", "MEDIUM", "Proxy-Authorization header leaked on redirect"),
    "urllib3": ((1, 26, 18), "CVE-2023-45803", "MEDIUM", "Request body kept on 303 redirect"),
    "pyyaml": ((5, 4), "CVE-2020-14343", "CRITICAL", "Arbitrary code execution in full_load"),
    "jinja2": ((3, 1, 3), "CVE-2024-22195", "MEDIUM", "Attribute injection in the xmlattr filter"),
}

MOCK_AWS_FINDINGS = [
    {"service": "S3", "title": "Bucket versioning disabled",
     "description": "Mock finding: no AWS credentials are used by this scanner.", "severity": "LOW"},
]

PIN = re.compile(r"^\s*([A-Za-z0-9_.-]+)\s*==\s*([0-9][0-9.]*)\s*$")


def scan_root() -> Path:
    """ULVO_STANDIN_SCAN_DIR, else the working directory (the platform root)."""
    return Path(os.environ.get("ULVO_STANDIN_SCAN_DIR") or ".")


def _version(text: str) -> tuple[int, ...]:
    return tuple(int(part) for part in text.split(".") if part)


def _lines(path: Path) -> list[str] | None:
    try:
        return path.read_text(encoding="utf-8").splitlines(keepends=True)
    except (OSError, UnicodeDecodeError):  # unreadable or binary
        return None


def _secret_findings(lines: list[str]) -> list[dict]:
    return [{"line": number, "severity": severity, "pattern": name}
            for number, line in enumerate(lines, 1)
            for name, severity, expression in SECRET_PATTERNS if expression.search(line)]


def _files(root: Path):
    for directory, subdirs, names in os.walk(root):
        subdirs[:] = sorted(d for d in subdirs if d not in SKIPPED_DIRS)
        for name in sorted(names):
            yield Path(directory) / name


def scan_file(filepath: str) -> dict:
    """Secrets in one file."""
    lines = _lines(Path(filepath))
    if lines is None:
        return {"file": filepath, "error": "file not readable", "total_findings": 0, "findings": []}
    findings = _secret_findings(lines)
    return {"file": filepath, "total_findings": len(findings), "findings": findings}


def _secrets(root: Path) -> list[dict]:
    findings = []
    for path in _files(root):
        lines = _lines(path)
        for finding in _secret_findings(lines or []):
            findings.append({"file": path.relative_to(root).as_posix(), **finding})
    return findings


def _pins(root: Path) -> list[tuple[str, str]]:
    lines = _lines(root / "requirements.txt") or []
    return [(match[1], match[2]) for match in map(PIN.match, lines) if match]


def _vulnerabilities(pins: list[tuple[str, str]]) -> list[dict]:
    found = []
    for package, version in pins:
        advisory = ADVISORIES.get(package.lower())
        if advisory and _version(version) < advisory[0]:
            _, advisory_id, severity, summary = advisory
            found.append({"id": advisory_id, "package": package, "version": version,
                          "severity": severity, "summary": summary})
    return found


def _score(findings: list[dict], mock_aws: bool) -> dict:
    score = max(0, 100 - sum(PENALTY[finding["severity"]] for finding in findings))
    grade = next(g for g, floor in (("A", 90), ("B", 80), ("C", 70), ("D", 60), ("F", 0)) if score >= floor)
    recommendations = []
    if any("pattern" in finding for finding in findings):
        recommendations.append("Move hard-coded secrets into environment variables or a secret store.")
    if any("package" in finding for finding in findings):
        recommendations.append("Upgrade vulnerable packages to their fixed versions.")
    if mock_aws:
        recommendations.append("Configure AWS credentials for a live cloud scan.")
    return {"score": score, "grade": grade, "recommendations": recommendations}


def scan(generated_at: str) -> dict:
    root = scan_root()
    secrets = _secrets(root)
    pins = _pins(root)
    vulnerabilities = _vulnerabilities(pins)
    return {
        "score": _score(secrets + vulnerabilities, mock_aws=True),
        "secrets": {
            "total_findings": len(secrets),
            "by_severity": {s: sum(f["severity"] == s for f in secrets) for s in SEVERITIES},
            "findings": secrets,
        },
        "vulnerabilities": {
            "total_vulnerabilities": len(vulnerabilities),
            "packages_checked": len(pins),
            "vulnerabilities": vulnerabilities,
        },
        "aws": {"total_findings": len(MOCK_AWS_FINDINGS), "mock": True, "findings": MOCK_AWS_FINDINGS},
        "generated_at": generated_at,
    }


def write_report(report: dict) -> None:
    REPORT_PATH.parent.mkdir(parents=True, exist_ok=True)
    REPORT_PATH.write_text(json.dumps(report, indent=2, ensure_ascii=False) + "\n", encoding="utf-8")


def summary(report: dict) -> str:
    score, secrets, vulns, aws = report["score"], report["secrets"], report["vulnerabilities"], report["aws"]
    return (f"Security scan completed\n"
            f"Score: {score['score']}/100 ({score['grade']})\n"
            f"Secrets: {secrets['total_findings']}\n"
            f"Vulnerabilities: {vulns['total_vulnerabilities']} ({vulns['packages_checked']} packages checked)\n"
            f"AWS findings: {aws['total_findings']} ({'mock' if aws['mock'] else 'live'})\n"
            f"Report: {REPORT_PATH.as_posix()}")


def patch_secrets() -> list[dict]:
    """Redacts every secret in place; one entry per redacted line and pattern."""
    root = scan_root()
    patched = []
    for finding in _secrets(root):
        path = root / finding["file"]
        lines = _lines(path)
        expression = next(e for name, _, e in SECRET_PATTERNS if name == finding["pattern"])
        line = lines[finding["line"] - 1]
        while match := expression.search(line):
            line = line[:match.start("secret")] + REDACTED + line[match.end("secret"):]
        lines[finding["line"] - 1] = line
        path.write_text("".join(lines), encoding="utf-8")
        patched.append({"type": "secrets", **finding})
    return patched


def patch_vulnerabilities() -> list[dict]:
    """Raises every vulnerable pin in requirements.txt to its fixed version."""
    path = scan_root() / "requirements.txt"
    lines = _lines(path) or []
    patched = []
    for index, line in enumerate(lines):
        match = PIN.match(line)
        vulnerable = match and _vulnerabilities([(match[1], match[2])])
        if vulnerable:
            fixed = ".".join(map(str, ADVISORIES[match[1].lower()][0]))
            lines[index] = f"{match[1]}=={fixed}\n"
            patched.append({"type": "vulns", "package": match[1], "from": match[2], "to": fixed,
                            "id": vulnerable[0]["id"]})
    if patched:
        path.write_text("".join(lines), encoding="utf-8")
    return patched
