import { describe, expect, it, vi, beforeEach } from 'vitest';
import { decodeReply, post, shellPresent } from './transport.js';
import { allowedToOpen, openExternal } from './shell_open.js';
import { listen, emit } from './event.js';
import { invoke, invokeRaw } from './invoke.js';
import { getSecret } from './credential.js';
import { installEventHub, installFakeShell, runBootstrap } from '../test/fake_shell.js';

// The message handler answering `raw` to each post, behind the injected hub; `messages` keeps what the
// handler received, `seen` the requests in it.
function handlerReplying(raw, { messages = [] } = {}) {
  const seen = [];
  installEventHub();
  window.webkit = {
    messageHandlers: {
      ulvo: {
        postMessage: async (message) => {
          messages.push(message);
          seen.push(JSON.parse(message.request));
          return typeof raw === 'function' ? raw() : raw;
        },
      },
    },
  };
  return seen;
}

describe('reply envelopes', () => {
  it.each([
    ['{"ok": {"a": 1}}', { a: 1 }],
    ['{"ok": null}', null],
    ['{"ok": "text"}', 'text'],
    ['{"ok": false}', false],
  ])('%s resolves with the value', async (raw, value) => {
    handlerReplying(raw);
    await expect(post({ kind: 'invoke', cmd: 'x', args: {} })).resolves.toEqual(value);
  });

  it.each([
    ['{"err": "설정 로드 실패: 없음"}', '설정 로드 실패: 없음'],
    ['not json', expect.stringContaining('not json')],
    ['[1, 2]', '셸 응답 형식이 올바르지 않습니다'],
    ['{"neither": 1}', '셸 응답 형식이 올바르지 않습니다'],
  ])('%s rejects with a plain text', async (raw, text) => {
    handlerReplying(raw);
    const failure = await post({ kind: 'invoke', cmd: 'x', args: {} }).then(
      () => 'resolved',
      (err) => err,
    );
    expect(typeof failure).toBe('string');
    expect(failure).toEqual(text);
  });

  it('a rejected postMessage becomes its message text', async () => {
    handlerReplying(() => Promise.reject(new Error('handler gone')));
    await expect(post({ kind: 'shell', op: 'app.info', args: {} })).rejects.toBe('handler gone');
  });

  it('without the message handler every request fails with a text', async () => {
    await expect(invoke('load_config')).rejects.toEqual(expect.any(String));
  });

  it('every post carries the page key that the shell writes into the start-up script', async () => {
    const messages = [];
    handlerReplying('{"ok": null}', { messages });
    await invoke('load_config');
    expect(messages).toEqual([
      { key: '__ULVO_PAGE_KEY__', request: '{"kind":"invoke","cmd":"load_config","args":{}}' },
    ]);
  });

  it('without the hub nothing is posted, the message handler alone is no channel', async () => {
    const messages = [];
    handlerReplying('{"ok": null}', { messages });
    delete window.__ULVO_SHELL__;
    await expect(invoke('load_config')).rejects.toEqual(expect.any(String));
    expect(messages).toEqual([]);
  });

  it('decodes an already parsed object too', () => {
    expect(decodeReply({ ok: 3 })).toBe(3);
  });

  it('a raw invoke yields the reply as it came, an error reply included', async () => {
    const seen = handlerReplying('{"err": "없음"}');
    await expect(invokeRaw('load_security_report')).resolves.toBe('{"err": "없음"}');
    expect(seen).toEqual([{ kind: 'invoke', cmd: 'load_security_report', args: {} }]);
    handlerReplying(() => Promise.reject(new Error('handler gone')));
    await expect(invokeRaw('load_security_report')).rejects.toBe('handler gone');
  });
});

describe('request forms', () => {
  it('invoke and shell requests carry kind, name and arguments', async () => {
    const seen = handlerReplying('{"ok": null}');
    await invoke('add_project', { name: 'n', path: '/p', description: 'd' });
    await invoke('load_config');
    await getSecret('auth_token');
    expect(seen).toEqual([
      { kind: 'invoke', cmd: 'add_project', args: { name: 'n', path: '/p', description: 'd' } },
      { kind: 'invoke', cmd: 'load_config', args: {} },
      { kind: 'shell', op: 'credential.get', args: { account: 'auth_token' } },
    ]);
  });
});

describe('shell presence', () => {
  it.each([
    ['neither', false, false],
    ['handler only', true, false],
    ['hub only', false, true],
    ['both', true, true],
  ])('%s', (_label, withHandler, withHub) => {
    if (withHandler) handlerReplying('{"ok":null}');
    if (withHub) installEventHub();
    else delete window.__ULVO_SHELL__;
    expect(shellPresent()).toBe(withHandler && withHub);
  });
});

describe('shell-open rule', () => {
  it.each([
    ['https://example.com/page', true],
    ['http://localhost:8000/x', true],
    ['mailto:someone@example.com', true],
    ['tel:0212345678', true],
    ['https://', false],
    ['https://a', false], // the rule wants at least one character after the first word character
    ['file:///etc/passwd', false],
    ['javascript:alert(1)', false],
    ['HTTPS://example.com', false],
    [' https://example.com', false],
    ['ftp://example.com', false],
    ['https://-bad.example', false],
    [42, false],
  ])('%s → %s', (url, allowed) => {
    expect(allowedToOpen(url)).toBe(allowed);
  });

  it('refuses without asking the shell, asks for an allowed address', async () => {
    const seen = handlerReplying('{"ok": null}');
    await expect(openExternal('file:///etc/hosts')).rejects.toEqual(expect.any(String));
    expect(seen).toEqual([]);
    await openExternal('https://platform.example/keys');
    expect(seen).toEqual([
      { kind: 'shell', op: 'shell.open', args: { url: 'https://platform.example/keys' } },
    ]);
  });
});

describe('event hub', () => {
  beforeEach(() => installEventHub());

  it('delivers a batch in order, each pair to its listeners in registration order', () => {
    const got = [];
    listen('a', (e) => got.push(['first', e]));
    listen('b', (e) => got.push(['b', e]));
    listen('a', (e) => got.push(['second', e]));
    window.__ULVO_SHELL__.deliver([
      ['a', 1],
      ['b', null],
      ['a', [2, 3]],
      ['c', 'nobody'],
    ]);
    expect(got).toEqual([
      ['first', { event: 'a', payload: 1 }],
      ['second', { event: 'a', payload: 1 }],
      ['b', { event: 'b', payload: null }],
      ['first', { event: 'a', payload: [2, 3] }],
      ['second', { event: 'a', payload: [2, 3] }],
    ]);
  });

  it('a failing listener does not stop the others or the batch', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const got = [];
    listen('a', () => {
      throw new Error('boom');
    });
    listen('a', (e) => got.push(e.payload));
    window.__ULVO_SHELL__.deliver([
      ['a', 1],
      ['a', 2],
    ]);
    expect(got).toEqual([1, 2]);
  });

  it('unlisten stops delivery, also from inside an earlier callback of the same pair', () => {
    const got = [];
    let stopSecond;
    const stopFirst = listen('a', (e) => {
      got.push(['first', e.payload]);
      stopSecond();
    });
    stopSecond = listen('a', (e) => got.push(['second', e.payload]));
    window.__ULVO_SHELL__.deliver([['a', 1]]);
    stopFirst();
    stopFirst();
    window.__ULVO_SHELL__.deliver([['a', 2]]);
    expect(got).toEqual([['first', 1]]);
  });

  it('emit goes out as event.emit and comes back through the hub', async () => {
    const shell = installFakeShell();
    const got = [];
    listen('menu-about', (e) => got.push(e));
    await emit('menu-about');
    expect(shell.requests).toEqual([
      { kind: 'shell', op: 'event.emit', args: { event: 'menu-about', payload: null } },
    ]);
    expect(got).toEqual([{ event: 'menu-about', payload: null }]);
  });

  it('a second injection keeps the listeners of the first', () => {
    const got = [];
    listen('x', (e) => got.push(e.payload));
    const before = window.__ULVO_SHELL__;
    expect(runBootstrap()).toBe(before);
    window.__ULVO_SHELL__.deliver([['x', 1]]);
    expect(got).toEqual([1]);
  });
});

describe('bridge loader', () => {
  async function freshBridge() {
    vi.resetModules();
    return import('./bridge.js');
  }

  it('web mode: stubs yield null and a warning names web mode', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const bridge = await freshBridge();
    await bridge.loadBridge();
    expect(bridge.bridgeAvailable).toBe(false);
    await expect(bridge.invokeCommand('load_config')).resolves.toBeNull();
    await expect(bridge.listenEvent('menu-about', () => {})).resolves.toBeNull();
    expect(warn).toHaveBeenCalledWith(bridge.WEB_MODE_WARNING);
    expect(bridge.WEB_MODE_WARNING).toMatch(/웹 모드/);
  });

  it('inside the shell: the operations go through the channel and the hub', async () => {
    const shell = installFakeShell({ commands: { load_config: () => ({ userName: 'kim' }) } });
    const bridge = await freshBridge();
    await bridge.loadBridge();
    expect(bridge.bridgeAvailable).toBe(true);
    await expect(bridge.invokeCommand('load_config')).resolves.toEqual({ userName: 'kim' });
    const got = [];
    const stop = await bridge.listenEvent('tokens-final', (e) => got.push(e.payload));
    shell.emitNative('tokens-final', [1, 2, 3]);
    stop();
    shell.emitNative('tokens-final', [4, 5, 9]);
    expect(got).toEqual([[1, 2, 3]]);
  });
});
