// The built page keeps the picture module in a file of its own, which the entry never loads eagerly.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

// The build the C++ build embeds when the test run names it, else web/dist.
const dist =
  process.env.ULVO_E2E_DIST ||
  path.join(path.dirname(path.dirname(fileURLToPath(import.meta.url))), 'dist');

describe('the picture module in the build', () => {
  it('is a separate file that only a dynamic import names', () => {
    const assets = readdirSync(path.join(dist, 'assets'));
    const chunks = assets.filter(
      (name) => name.startsWith('ulvo_image_generator') && name.endsWith('.js'),
    );
    assert.equal(chunks.length, 1, `assets: ${assets}`);
    assert.ok(readFileSync(path.join(dist, 'assets', chunks[0]), 'utf8').includes('skinGrad'));

    const html = readFileSync(path.join(dist, 'index.html'), 'utf8');
    assert.ok(!html.includes(chunks[0]), 'index.html preloads the picture module');
    const entry = /src="\/(assets\/[^"]+\.js)"/.exec(html)[1];
    const entryText = readFileSync(path.join(dist, entry), 'utf8');
    assert.ok(!entryText.includes('skinGrad'), 'the drawings are in the entry bundle');
    assert.ok(entryText.includes(chunks[0]), 'the entry does not name the picture module');
  });
});
