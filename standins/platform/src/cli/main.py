"""Entry script: subcommands query, chat and dev, and the developer-tool functions inline programs import."""

import json
import sys
from pathlib import Path

if __name__ == "__main__" and not __package__:
    # Run by its path: the platform root must be importable for the src package.
    sys.path.insert(0, str(Path(__file__).resolve().parents[2]))

from src import control  # noqa: E402
from src.cli import args  # noqa: E402
from src.core import security  # noqa: E402


def _query(values: dict) -> None:
    text, engine = values["query"], values["--engine"]
    answer = f"{engine}: {text}"
    given, made = len(text.split()), len(answer.split())
    control.out(f"[TOKEN_UPDATE:input={given},output=0]\n"
                f"{answer}\n"
                f"[TOKEN_UPDATE:input={given},output={made}]\n"
                f"[TOKENS_FINAL:input={given},output={made},total={given + made}]\n")


def _chat(values: dict) -> None:
    control.out(f"{values['--engine']} chat: {values['prompt']}\n")


def _dev(values: dict) -> None:
    lines = [f"dev {values['--engine']}: {values['prompt']}",
             f"auto-approve: {'true' if values['--auto-approve'] else 'false'}"]
    if values["--output-dir"] is not None:
        lines.append(f"output-dir: {values['--output-dir']}")
    lines.append("done")
    # One chunk per line, as a long developer task reports its progress.
    control.write_chunks([f"{line}\n".encode("utf-8", "surrogateescape") for line in lines])


SUBCOMMANDS = {
    "query": (args.Spec(positionals=("query",), options=("--engine",)), _query),
    "chat": (args.Spec(positionals=("prompt",), options=("--engine",)), _chat),
    "dev": (args.Spec(positionals=("prompt",), options=("--engine",), optional=("--output-dir",),
                      flags=("--auto-approve",)), _dev),
}


def _review(filepath: str, notes: str) -> str:
    lines = [f"Code review: {filepath}", f"Notes: {notes}"]
    try:
        source = Path(filepath).read_text(encoding="utf-8", errors="replace").splitlines()
    except OSError as error:
        return "\n".join(lines + [f"Not reviewed: {error.strerror}"])
    findings = []
    for number, line in enumerate(source, 1):
        if "TODO" in line or "FIXME" in line:
            findings.append(f"- line {number}: unfinished work marker")
        if len(line) > 100:
            findings.append(f"- line {number}: longer than 100 characters")
    return "\n".join(lines + [f"Lines: {len(source)}", f"Findings: {len(findings)}"] + findings)


def _run_tests(tests: list) -> dict:
    # A description that mentions "fail" fails, so callers can see both outcomes.
    results = [{"name": str(test), "status": "failed" if "fail" in str(test).lower() else "passed"} for test in tests]
    failed = sum(result["status"] == "failed" for result in results)
    return {"total": len(results), "passed": len(results) - failed, "failed": failed, "results": results}


def _document(docs: list) -> dict:
    documents = []
    for doc in docs:
        title = str(doc.get("title") or doc.get("name") or "Untitled") if isinstance(doc, dict) else str(doc)
        documents.append({"title": title,
                          "markdown": f"# {title}\n\n```json\n{json.dumps(doc, ensure_ascii=False, indent=2)}\n```\n"})
    return {"generated": len(documents), "documents": documents}


def _orchestrate(orchestration) -> dict:
    plan = orchestration if isinstance(orchestration, dict) else {}
    agents = plan.get("agents") if isinstance(plan.get("agents"), list) else []
    return {"status": "completed", "goal": plan.get("goal"),
            "steps": [{"agent": agent, "status": "done"} for agent in agents], "input": orchestration}


def perform_code_review(filepath: str, notes: str) -> str:
    return control.call("perform_code_review", [filepath, notes], lambda: _review(filepath, notes))


def perform_security_scan(filepath: str) -> str:
    return control.call("perform_security_scan", [filepath], lambda: json.dumps(security.scan_file(filepath)))


def generate_and_run_tests(tests: list) -> dict:
    return control.call("generate_and_run_tests", [tests], lambda: _run_tests(tests))


def generate_documentation(docs: list) -> dict:
    return control.call("generate_documentation", [docs], lambda: _document(docs))


def execute_orchestrated_workflow(orchestration) -> dict:
    return control.call("execute_orchestrated_workflow", [orchestration], lambda: _orchestrate(orchestration))


def main(words: list[str]) -> int:
    if not words or words[0] not in SUBCOMMANDS:
        return args.usage("expected query, chat or dev: <subcommand> <text> --engine <engine>")
    spec, handler = SUBCOMMANDS[words[0]]
    try:
        values = args.parse(words[1:], spec)
    except args.UsageError as error:
        return args.usage(f"{words[0]}: {error}")
    return control.script(words[0], lambda: handler(values))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
