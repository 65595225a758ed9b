// Checks that the package files carry the project's version, the one number set in the top-level
// CMakeLists.txt: node check_versions.mjs VERSION PACKAGE_JSON PACKAGE_LOCK...
import { readFileSync } from 'node:fs';

const [version, ...files] = process.argv.slice(2);
const problems = [];
for (const file of files) {
  const data = JSON.parse(readFileSync(file, 'utf8'));
  // A lock file repeats the version for its root package.
  const found = [['version', data.version]];
  if (data.packages?.['']) found.push(['packages[""].version', data.packages[''].version]);
  for (const [where, value] of found) {
    if (value !== version) problems.push(`${file}: ${where} is ${JSON.stringify(value)}, the project's is ${version}`);
  }
}
if (problems.length) {
  process.stderr.write(`${problems.join('\n')}\n`);
  process.exit(1);
}
process.stdout.write(`${files.length} package files carry version ${version}\n`);
