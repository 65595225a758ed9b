// Renders the pictures in web/art/*.svg to the PNG files the page references (web/public/).
// Run by hand after changing a drawing; the PNGs are committed so builds need no browser.
import { readdir, readFile, mkdir } from 'node:fs/promises';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const web = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
const artDir = path.join(web, 'art');
const outDir = path.join(web, 'public');
// Which PNG each drawing becomes, and at what size; the logo is served under two names: the
// window and tray icon at full size, and the page's picture at twice the largest size the page
// draws it (the about box's 88 px), sharp on a display of double density.
const OUTPUTS = {
  'logo.svg': [
    ['logo.png', 512],
    ['app-logo.png', 176],
  ],
  'openai.svg': [['openai.png', 256]],
  'anthropic.svg': [['anthropic.png', 256]],
  'gemini.svg': [['gemini.png', 256]],
  'moonshot.svg': [['moonshot.png', 256]],
  'dravik-icon.svg': [['dravik-icon.png', 256]],
};

const home = mkdtempSync(path.join(tmpdir(), 'ulvo-art-'));
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM_PATH || '/usr/bin/chromium',
  args: [
    '--no-sandbox',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
  ],
  env: { ...process.env, HOME: home, XDG_CONFIG_HOME: home, XDG_CACHE_HOME: home },
});
try {
  await mkdir(outDir, { recursive: true });
  for (const file of await readdir(artDir)) {
    for (const [name, size] of OUTPUTS[file] ?? []) {
      const svg = await readFile(path.join(artDir, file), 'utf8');
      const page = await browser.newPage({ viewport: { width: size, height: size } });
      await page.setContent(
        `<html><body style="margin:0;background:transparent">` +
          `<img style="display:block;width:${size}px;height:${size}px" src="data:image/svg+xml;base64,${Buffer.from(svg).toString('base64')}"></body></html>`,
      );
      await page.locator('img').evaluate((img) => img.decode());
      await page.screenshot({ path: path.join(outDir, name), omitBackground: true });
      await page.close();
      console.log(`${file} -> public/${name} (${size}px)`);
    }
  }
} finally {
  await browser.close();
  rmSync(home, { recursive: true, force: true });
}
