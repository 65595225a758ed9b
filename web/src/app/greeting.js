// The heading shown in the chat view while no conversation is selected.
export function greeting(hour, language, username) {
  const name = username || 'ULVO User';
  if (language === 'ko') {
    if (hour < 12) return `좋은 아침입니다, ${name}님!`;
    if (hour < 18) return `안녕하세요, ${name}님!`;
    return `좋은 저녁입니다, ${name}님!`;
  }
  if (hour < 12) return `Good morning, ${name}!`;
  if (hour < 18) return `Hello, ${name}!`;
  return `Good evening, ${name}!`;
}
