"""Amazon Q adapter: answers from a fixed map of platform needs to AWS services, without calling AWS."""

import re

from src import control

SERVICES = (
    ({"storage", "file", "files", "s3", "bucket"}, "Amazon S3"),
    ({"database", "table", "dynamodb", "nosql"}, "Amazon DynamoDB"),
    ({"function", "serverless", "lambda"}, "AWS Lambda"),
    ({"container", "docker", "ecs"}, "Amazon ECS"),
    ({"model", "llm", "ai", "bedrock"}, "Amazon Bedrock"),
)


def _answer(question: str) -> str:
    words = set(re.findall(r"[a-z0-9]+", question.lower()))
    services = [service for keys, service in SERVICES if keys & words]
    return (f"Amazon Q: {question}\n"
            f"Suggested AWS services: {', '.join(services) or 'AWS Well-Architected review'}")


class QuellorPrecision:
    async def ask_field_q(self, question: str) -> str:
        return control.call("platform_aws_mapping.ask_field_q", [question], lambda: _answer(question))
