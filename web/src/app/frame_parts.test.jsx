import { describe, expect, it } from 'vitest';
import { render } from '@testing-library/react';
import { shellText, shellTexts } from './shell_texts.js';
import { languageFromTag } from '../common/language.js';
import { greeting } from './greeting.js';
import { attachmentBadge } from './InputArea.jsx';
import Sidebar from './Sidebar.jsx';
import GlassIcon, { gradientColors } from '../common/GlassIcon.jsx';
import { safeImageSrc, safeLinkHref } from '../common/safe_url.js';
import { engineIdOf, labelOf } from '../chat/personas.js';

describe('language', () => {
  it.each([
    ['ko-KR', 'ko'],
    ['KO', 'ko'],
    ['ja-JP', 'ja'],
    ['zh-TW', 'zh'],
    ['zh-Hans-CN', 'zh'],
    ['fr-FR', 'en'],
    ['en-US', 'en'],
    ['', 'en'],
    [undefined, 'en'],
  ])('%s → %s', (tag, language) => {
    expect(languageFromTag(tag)).toBe(language);
  });

  it('every language has every key of the Korean table', () => {
    for (const language of ['en', 'ja', 'zh']) {
      expect(Object.keys(shellTexts[language]).sort()).toEqual(Object.keys(shellTexts.ko).sort());
    }
  });

  it.each([
    ['ko', 'recentChats', '최근 대화'],
    ['xx', 'recentChats', 'RECENT CHATS'],
    ['xx', 'logOut', '로그아웃'],
    ['xx', 'inputPlaceholder', '커리큘럼 입력하세요 (Shift+Enter로 줄바꿈)'],
    ['zh', 'logOut', '注销'],
  ])('%s %s → %s', (language, key, text) => {
    expect(shellText(language, key)).toBe(text);
  });
});

describe('greeting', () => {
  it.each([
    [0, 'ko', 'kim', '좋은 아침입니다, kim님!'],
    [11, 'ko', 'kim', '좋은 아침입니다, kim님!'],
    [12, 'ko', 'kim', '안녕하세요, kim님!'],
    [17, 'ko', 'kim', '안녕하세요, kim님!'],
    [18, 'ko', 'kim', '좋은 저녁입니다, kim님!'],
    [9, 'ja', '', 'Good morning, ULVO User!'],
    [15, 'en', 'amy', 'Hello, amy!'],
    [23, 'zh', undefined, 'Good evening, ULVO User!'],
  ])('hour %i, %s', (hour, language, name, text) => {
    expect(greeting(hour, language, name)).toBe(text);
  });
});

describe('attachment badge', () => {
  it.each([
    ['a.pdf', 'PDF'],
    ['A.PDF', 'PDF'],
    ['notes.txt', 'TXT'],
    ['r.doc', 'DOC'],
    ['r.docx', 'DOC'],
    ['s.xls', 'XLS'],
    ['deck.pptx', 'PPT'],
    ['p.jpeg', 'IMG'],
    ['x.rar', 'ZIP'],
    ['archive.tar.gz', '📎'],
    ['noext', '📎'],
  ])('%s → %s', (name, badge) => {
    expect(attachmentBadge(name)).toBe(badge);
  });
});

describe('GlassIcon gradients', () => {
  it.each([
    ['from-blue-400 to-cyan-500', ['#60a5fa', '#6366f1']],
    ['from-indigo-500 to-purple-600', ['#6366f1', '#9333ea']],
    ['from-indigo-400 to-cyan-500', ['#646cff', '#a855f7']],
    ['from-gray-400 to-gray-500', ['#9ca3af', '#4b5563']],
    ['from-cyan-400 to-blue-500', ['#646cff', '#a855f7']],
    // The first row that matches anywhere in the name wins.
    ['from-emerald-400 via from-blue-400', ['#60a5fa', '#6366f1']],
    ['', ['#646cff', '#a855f7']],
  ])('%s', (name, colors) => {
    expect(gradientColors(name)).toEqual(colors);
  });

  // Exactly 0.8 of the tile, not rounded to whole pixels.
  it.each([
    [32, '32px', '25.6'],
    [20, '20px', '16'],
    [undefined, '40px', '32'],
  ])('size %s: tile %s, icon %s', (size, tile, icon) => {
    const Icon = ({ size: s, strokeWidth, color }) => (
      <i data-size={s} data-stroke={strokeWidth} data-color={color} />
    );
    const { container } = render(<GlassIcon icon={Icon} gradient="from-amber-400" size={size} />);
    expect(container.querySelector('.glass-icon').style.width).toBe(tile);
    expect(container.querySelector('i').dataset).toMatchObject({
      size: icon,
      stroke: '2',
      color: '#ffffff',
    });
    expect(container.querySelector('.glass-icon').dataset.gradient).toBe('#fbbf24 #f59e0b');
  });
});

describe('addresses from outside data', () => {
  it.each([
    ['https://example.com/a?b=1', 'https://example.com/a?b=1'],
    ['http://127.0.0.1:8000/x', 'http://127.0.0.1:8000/x'],
    ['javascript:alert(1)', null],
    [' JAVASCRIPT:alert(1)', null],
    ['data:text/html,<script>x</script>', null],
    ['file:///etc/passwd', null],
    ['/relative', null],
    [42, null],
  ])('link %s', (url, href) => {
    expect(safeLinkHref(url)).toBe(href);
  });

  it.each([
    ['data:image/png;base64,AAAA', true],
    ['data:image/svg+xml,<svg/>', true],
    ['data:text/html,hi', false],
    ['blob:http://x/1', true],
    ['https://cdn.example/a.png', true],
    ['javascript:x', false],
    ['', false],
  ])('picture %s', (url, allowed) => {
    expect(safeImageSrc(url) !== null).toBe(allowed);
  });
});

describe('personas', () => {
  it.each([
    ['ULVO-Brenvik', 'Fast & Creative', 'ulvo-brenvik'],
    ['Halvetra', 'Logic & Analysis', 'ulvo-vemmel'],
    ['Moravel', 'Emotional AI', 'ulvo-brenvik'],
    ['Quellor', '3D Design', 'ulvo-quellor'],
    ['Mystery', 'Mystery', 'ulvo-brenvik'],
  ])('%s', (id, label, engine) => {
    expect([labelOf(id), engineIdOf(id)]).toEqual([label, engine]);
  });
});

describe('sidebar profile picture', () => {
  // The picture when there is one, else the name's first letter as written, else "U".
  // Each row: the profile, then the letter and the picture address shown (null: none shown).
  it.each([
    [{ name: 'devUser', email: '', avatarUrl: '' }, 'd', null],
    [{ name: 'Kim', email: '', avatarUrl: '' }, 'K', null],
    [{ name: '홍길동', email: '', avatarUrl: '' }, '홍', null],
    [{ name: '', email: '', avatarUrl: '' }, 'U', null],
    [{ name: undefined, email: '', avatarUrl: '' }, 'U', null],
    [
      { name: 'amy', email: '', avatarUrl: 'https://cdn.example/a.png' },
      null,
      'https://cdn.example/a.png',
    ],
  ])('%j → letter %s, picture %s', (profile, letter, picture) => {
    const { container } = render(
      <Sidebar
        collapsed={false}
        view="chat"
        conversations={[]}
        profile={profile}
        onToggle={() => {}}
        onNewChat={() => {}}
        onView={() => {}}
        onSelect={() => {}}
        onDelete={() => {}}
        onClearAll={() => {}}
        onProfile={() => {}}
        onLogout={() => {}}
      />,
    );
    expect({
      letter: container.querySelector('.avatar-letter')?.textContent ?? null,
      picture: container.querySelector('img.avatar')?.getAttribute('src') ?? null,
    }).toEqual({ letter, picture });
  });
});
